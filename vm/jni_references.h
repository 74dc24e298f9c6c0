// Local references and pending exceptions through JNI, for the VM host and the calls into Java.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <jni.h>

// False when no exception is pending; otherwise prints it when asked, clears it, true.
bool clearPendingException(JNIEnv* env, bool describe);

// Deletes a local reference when it goes out of scope.
class LocalRef {
public:
    LocalRef(JNIEnv* jni, jobject reference) : env(jni), object(reference) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    ~LocalRef()
    {
        if (object != nullptr)
            env->DeleteLocalRef(object);
    }

private:
    JNIEnv* env;
    jobject object;
};
