// Local references and pending exceptions through JNI, for the VM host and the calls into Java.
// SPDX-License-Identifier: Apache-2.0
#include "vm/jni_references.h"

bool clearPendingException(JNIEnv* env, bool describe)
{
    if (env == nullptr)
        return false;
    jthrowable pending = env->ExceptionOccurred();
    if (pending == nullptr)
        return false;
    if (describe)
        env->ExceptionDescribe();
    env->ExceptionClear();
    env->DeleteLocalRef(pending);
    return true;
}
