// Owns the Java runtime library and the VM created inside the process.
// SPDX-License-Identifier: Apache-2.0
#include "vm/jvm_host.h"

#include <stdlib.h>

#include <utility>

#include "platform/handle.h"
#include "platform/text_conversion.h"
#include "vm/jni_references.h"
#include "vm/launch_error.h"

JvmHost* theJvmHost = nullptr;

namespace {

struct OptionArrayTraits {
    using Type = JavaVMOption*;
    static Type empty() { return nullptr; }
    static void close(Type options) { free(options); }
};
using OptionArray = ScopedHandle<OptionArrayTraits>;

typedef jint(JNICALL* CreateJavaVmEntry)(JavaVM** vm, void** env, void* arguments);

// The runtime takes one exit hook; the host's stand in it, last added first, as atexit runs its
// functions: the start-up cache completes its archive before a service reports its end.
void JNICALL runExitHooks(jint status)
{
    JvmHost* host = theJvmHost;
    if (host == nullptr)
        return;
    for (int32_t index = host->exitHookCount; index > 0; --index)
        host->exitHooks[index - 1](status);
}

} // namespace

bool JvmHost::addExitHook(ExitHook hook)
{
    if (exitHookCount == maxExitHooks)
        return false;
    exitHooks[exitHookCount++] = hook;
    return true;
}

void JvmHost::removeExitHook(ExitHook hook)
{
    for (int32_t index = 0; index < exitHookCount; ++index) {
        if (exitHooks[index] == hook) {
            for (int32_t next = index + 1; next < exitHookCount; ++next)
                exitHooks[next - 1] = exitHooks[next];
            --exitHookCount;
            return;
        }
    }
}

bool JvmHost::addOption(const char* text)
{
    if (options.Add(text))
        return true;
    optionsComplete = false;
    return false;
}

VmCreation JvmHost::createVm(const char* jvmPath, RuntimeLoadedHook runtimeLoaded)
{
    SystemResult loaded = library.load(jvmPath);
    if (!loaded.succeeded)
        return VmCreation{RuntimeNotFound, std::move(loaded.reason)};
    CreateJavaVmEntry entry = reinterpret_cast<CreateJavaVmEntry>(library.symbol("JNI_CreateJavaVM"));
    if (entry == nullptr)
        return VmCreation{RuntimeNotValid, TextBuffer()};
    if (runtimeLoaded != nullptr)
        runtimeLoaded(jvmPath);

    int32_t count = options.Count();
    int32_t total = exitHookCount > 0 ? count + 1 : count;
    // calloc checks the size multiplication; one element keeps a zero count from looking like a failure.
    OptionArray array(
        static_cast<JavaVMOption*>(calloc(total > 0 ? static_cast<size_t>(total) : 1, sizeof(JavaVMOption))));
    jint result = JNI_ENOMEM;
    if (optionsComplete && array.valid()) {
        for (int32_t i = 0; i < count; ++i) {
            array.get()[i].optionString = const_cast<char*>(options.Item(i));
            array.get()[i].extraInfo = nullptr;
        }
        if (total > count) {
            array.get()[count].optionString = const_cast<char*>("exit");
            array.get()[count].extraInfo = reinterpret_cast<void*>(runExitHooks);
        }
        JavaVMInitArgs arguments;
        arguments.version = JNI_VERSION_1_2;
        arguments.nOptions = total;
        arguments.options = array.get();
        arguments.ignoreUnrecognized = JNI_TRUE;
        result = entry(&vm, reinterpret_cast<void**>(&env), &arguments);
    }
    // The VM has copied what it needs; the texts are of no further use.
    options.ReleaseStorage();
    optionsComplete = true;
    if (result != JNI_OK) {
        vm = nullptr;
        env = nullptr;
        return VmCreation{VmStartFailed, TextBuffer()};
    }
    return VmCreation{LaunchOk, TextBuffer()};
}

void JvmHost::release()
{
    if (vm != nullptr) {
        vm->DetachCurrentThread();
        vm->DestroyJavaVM();
        vm = nullptr;
    }
    library.unload();
}

bool JvmHost::queryVmVersion(TextBuffer& out)
{
    if (env == nullptr)
        return false;
    jclass system = env->FindClass("java/lang/System");
    if (system == nullptr) {
        clearPendingException(env, false);
        return false;
    }
    LocalRef systemRef(env, system);
    jmethodID getProperty = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    if (getProperty == nullptr) {
        clearPendingException(env, false);
        return false;
    }
    // The Java version, not java.vm.version: Java 8's VM calls itself 25.x.
    jstring name = env->NewStringUTF("java.version");
    if (name == nullptr) {
        clearPendingException(env, false);
        return false;
    }
    LocalRef nameRef(env, name);
    jstring value = static_cast<jstring>(env->CallStaticObjectMethod(system, getProperty, name));
    LocalRef valueRef(env, value);
    // A lookup that raised an exception told nothing; reading its absence as 0.0 would be a lie.
    if (clearPendingException(env, false))
        return false;
    if (value == nullptr)
        return true;
    const jchar* units = env->GetStringChars(value, nullptr);
    if (units == nullptr) {
        clearPendingException(env, false);
        return false;
    }
    jsize count = env->GetStringLength(value);
    TextBuffer converted;
    assignFromWide(converted, reinterpret_cast<const uint16_t*>(units), count);
    env->ReleaseStringChars(value, units);
    out.Truncate(0);
    return out.Append(converted);
}
