/* The benchmark's floor: a host that only loads libjvm, creates the VM and calls main. */
// SPDX-License-Identifier: Apache-2.0
#include <dlfcn.h>
#include <jni.h>
#include <stdio.h>
#include <string.h>

// JNI_CreateJavaVM is looked up at run time, so the host does not link against libjvm.
typedef jint (*CreateJavaVm)(JavaVM**, void**, void*);

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: %s LIBJVM CLASSPATH MAINCLASS [ARGS...]\n", argv[0]);
        return 2;
    }
    // RTLD_NOW resolves every symbol at load, so a broken library fails here rather than on first
    // call.
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    CreateJavaVm create = library == NULL ? NULL : (CreateJavaVm)dlsym(library, "JNI_CreateJavaVM");
    if (create == NULL) {
        fprintf(stderr, "cannot use %s\n", argv[1]);
        return 2;
    }
    char classPath[4096];
    // The class path becomes the VM's only option, cut short by snprintf past 4095 characters.
    snprintf(classPath, sizeof classPath, "-Djava.class.path=%s", argv[2]);
    JavaVMOption option = {classPath, NULL};
    // One option at JNI 1.2, with unrecognised options ignored.
    JavaVMInitArgs arguments = {JNI_VERSION_1_2, 1, &option, JNI_TRUE};
    JavaVM* vm;
    JNIEnv* env;
    if (create(&vm, (void**)&env, &arguments) != JNI_OK)
        return 4;
    char name[512];
    snprintf(name, sizeof name, "%s", argv[3]);
    // FindClass takes slash-separated names, so a dotted main class name is converted.
    for (char* c = name; *c != 0; ++c)
        if (*c == '.')
            *c = '/';
    jclass mainClass = (*env)->FindClass(env, name);
    jmethodID mainMethod =
        mainClass == NULL ? NULL : (*env)->GetStaticMethodID(env, mainClass, "main", "([Ljava/lang/String;)V");
    if (mainMethod == NULL) {
        (*env)->ExceptionDescribe(env);
        return 7;
    }
    jclass stringClass = (*env)->FindClass(env, "java/lang/String");
    jobjectArray array = (*env)->NewObjectArray(env, argc - 4, stringClass, NULL);
    for (int i = 4; i < argc; ++i)
        (*env)->SetObjectArrayElement(env, array, i - 4, (*env)->NewStringUTF(env, argv[i]));
    (*env)->CallStaticVoidMethod(env, mainClass, mainMethod, array);
    // Exits 1 when main threw and 0 otherwise; 2, 4 and 7 mark the earlier failures.
    int status = (*env)->ExceptionOccurred(env) != NULL ? 1 : 0;
    if (status != 0)
        (*env)->ExceptionDescribe(env);
    (*vm)->DetachCurrentThread(vm);
    (*vm)->DestroyJavaVM(vm);
    return status;
}
