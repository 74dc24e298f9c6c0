// Calling into Java on the launch path: the main class or module, pending exceptions, System.exit.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <jni.h>

#include "vm/jni_references.h"
#include "vm/jvm_host.h"

// The class named in dotted or slash form through the host's env; null (the VM's reason
// printed) when it is absent or no VM exists.
jclass findJavaClass(JvmHost& host, const char* className);

// Finds the class and its static main(String[]), then calls it on this thread with the
// arguments converted from the ANSI code page. 0 once main was called (an exception that
// escaped it is printed and sets host.mainThrew), 7 no such class, 8 no such method.
int runMainClass(JvmHost& host, const char* mainClass, int argc, char** argv);

// NAME of a main_module value NAME[/CLASS].
TextBuffer mainModuleName(const TextBuffer& mainModule);

// Runs what "java -m NAME[/CLASS]" runs: CLASS of the boot layer's module NAME, or the main class
// its descriptor names, then as runMainClass. 7 when the module, its main class or the class is
// missing (WYR_DEBUG tells which).
int runMainModule(JvmHost& host, const char* mainModule, int argc, char** argv);

// java.lang.System.exit(status) through 'env', which must belong to the calling thread.
void callSystemExit(JNIEnv* env, int status);
