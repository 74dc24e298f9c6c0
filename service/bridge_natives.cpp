// The two natives of com.plovatek.wyr.ServiceStatusManager, exported by the executable itself.
// SPDX-License-Identifier: Apache-2.0
#include "service/service_runtime.h"
#include "service/service_state.h"

extern "C" JNIEXPORT void JNICALL Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatus(JNIEnv*, jclass,
                                                                                                    jint status)
{
    serviceReportFromProgram(status);
}

extern "C" JNIEXPORT void JNICALL
Java_com_plovatek_wyr_ServiceStatusManager_nativeSetServiceStatusHandler(JNIEnv* env, jclass, jobject handler)
{
    serviceRegisterHandler(env, handler);
}
