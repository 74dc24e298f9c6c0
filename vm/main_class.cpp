// Finds the configured main class, or the main module's, and runs its main method with the launch arguments.
// SPDX-License-Identifier: Apache-2.0
#include "vm/main_class.h"

#include "platform/text_conversion.h"
#include "platform/trace.h"
#include "vm/launch_error.h"

// JNI's FindClass takes the slash form, so the dots are turned into slashes first:
// org.example.Main becomes org/example/Main, and a name already in slash form passes unchanged. A
// null env means no VM exists, and the function returns null before touching the name.
jclass findJavaClass(JvmHost& host, const char* className)
{
    if (host.env == nullptr)
        return nullptr;
    TextBuffer name(className);
    for (int32_t i = 0; i < name.length; ++i)
        if (name.chars[i] == '.')
            name.chars[i] = '/';
    jclass found = host.env->FindClass(name.CStr());
    // A failed FindClass leaves an exception pending on this thread. It must be cleared before any
    // further JNI call can be made.
    if (found == nullptr)
        clearPendingException(host.env, true);
    return found;
}

namespace {

// The launch arguments as a Java String[]; null, with the reason pending, when the VM
// cannot provide it.
jobjectArray makeArgumentArray(JNIEnv* env, int argc, char** argv)
{
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr)
        return nullptr;
    // This helper only returns null with the exception left pending; its caller clears it.
    LocalRef stringClassRef(env, stringClass);
    jobjectArray array = env->NewObjectArray(argc, stringClass, nullptr);
    if (array == nullptr)
        return nullptr;
    for (int i = 0; i < argc; ++i) {
        WideTextBuffer wide;
        assignFromNarrow(wide, argv[i], -1);
        // NewString takes a length rather than a terminator. count is the number of units before
        // the first zero unit or wide.length, whichever comes first, so no terminator is copied
        // into the Java string.
        jsize count = 0;
        while (count < wide.length && wide.chars[count] != 0)
            ++count;
        jstring text = env->NewString(reinterpret_cast<const jchar*>(wide.chars), count);
        if (text == nullptr) {
            // The partly filled array is released here, and the pending exception is left for
            // runMainMethod to clear.
            env->DeleteLocalRef(array);
            return nullptr;
        }
        env->SetObjectArrayElement(array, i, text);
        // Each element's local reference is dropped as soon as it is stored. Without this, a long
        // argument list could exhaust the VM's local reference capacity.
        env->DeleteLocalRef(text);
    }
    return array;
}

// Calls static main(String[]) of 'mainType' on this thread.
int runMainMethod(JvmHost& host, jclass mainType, int argc, char** argv)
{
    JNIEnv* env = host.env;
    // Only a static void main(String[]) is found. Any other shape of main fails this lookup and
    // yields MainMethodMissing.
    jmethodID mainMethod = env->GetStaticMethodID(mainType, "main", "([Ljava/lang/String;)V");
    if (mainMethod == nullptr) {
        clearPendingException(env, true);
        return MainMethodMissing;
    }
    // A negative argc becomes zero, so NewObjectArray never receives a negative length.
    jobjectArray arguments = makeArgumentArray(env, argc < 0 ? 0 : argc, argv);
    if (arguments == nullptr) {
        // The program cannot start without its arguments: fail the way an escaping exception does.
        clearPendingException(env, true);
        host.mainThrew = true;
        return LaunchOk;
    }
    LocalRef argumentsRef(env, arguments);
    // The call returns only once main itself returns or throws. An exception that escaped main is
    // still pending after it, and clearing it marks the run as thrown.
    env->CallStaticVoidMethod(mainType, mainMethod, arguments);
    if (clearPendingException(env, true))
        host.mainThrew = true;
    return LaunchOk;
}

// target.name(argument) for a method that returns an object; null, the exception cleared, when
// the call fails.
jobject callObjectMethod(JNIEnv* env, jobject target, const char* name, const char* signature,
                         jobject argument = nullptr)
{
    // A null target, such as the result of an earlier failed call, gives null at once. This lets
    // runMainModule chain calls without checking between them.
    if (target == nullptr)
        return nullptr;
    jclass type = env->GetObjectClass(target);
    LocalRef typeRef(env, type);
    // The lookup goes through the object's runtime class, so both inherited and overriding methods
    // are found.
    jmethodID method = type != nullptr ? env->GetMethodID(type, name, signature) : nullptr;
    if (method == nullptr) {
        clearPendingException(env, true);
        return nullptr;
    }
    // One jvalue slot serves methods with no argument and with one: JNI reads only as many slots
    // as the signature declares.
    jvalue arguments[1];
    arguments[0].l = argument;
    jobject result = env->CallObjectMethodA(target, method, arguments);
    // An exception thrown by the method is cleared and reported as null. Callers therefore cannot
    // tell a throwing call from a null result.
    if (clearPendingException(env, true))
        return nullptr;
    return result;
}

// The value of a java.util.Optional, or null when it is empty.
jobject optionalValue(JNIEnv* env, jobject optional)
{
    // orElse is given null as its default, so an empty Optional gives null. A null Optional also
    // ends as null, through callObjectMethod's null target.
    return callObjectMethod(env, optional, "orElse", "(Ljava/lang/Object;)Ljava/lang/Object;");
}

// Class.forName(module, name): the class only when that module holds it.
jclass findClassInModule(JNIEnv* env, jobject module, jstring className)
{
    jclass classType = env->FindClass("java/lang/Class");
    LocalRef classTypeRef(env, classType);
    // Class.forName(Module, String) and ModuleLayer exist only on Java 9 and later. On an older
    // runtime the lookup fails and null is returned.
    jmethodID forName = classType != nullptr ? env->GetStaticMethodID(classType, "forName",
                                                                      "(Ljava/lang/Module;Ljava/lang/String;)"
                                                                      "Ljava/lang/Class;")
                                             : nullptr;
    if (forName == nullptr) {
        clearPendingException(env, true);
        return nullptr;
    }
    jclass found = static_cast<jclass>(env->CallStaticObjectMethod(classType, forName, module, className));
    if (clearPendingException(env, true))
        return nullptr;
    return found;
}

} // namespace

int runMainClass(JvmHost& host, const char* mainClass, int argc, char** argv)
{
    jclass mainType = findJavaClass(host, mainClass);
    if (mainType == nullptr)
        return MainClassNotFound;
    LocalRef mainTypeRef(host.env, mainType);
    return runMainMethod(host, mainType, argc, argv);
}

TextBuffer mainModuleName(const TextBuffer& mainModule)
{
    // The scan stops at the first '/' or at the end: app/org.example.Main gives app, and app alone
    // gives app.
    int32_t slash = 0;
    while (slash < mainModule.length && mainModule.chars[slash] != '/')
        ++slash;
    return TextBuffer(mainModule.chars, slash);
}

int runMainModule(JvmHost& host, const char* mainModule, int argc, char** argv)
{
    JNIEnv* env = host.env;
    if (env == nullptr)
        return MainClassNotFound;
    TextBuffer name = mainModuleName(TextBuffer(mainModule));
    // name.length indexes the character right after NAME in the original text. A '/' there means a
    // class follows: app/org.example.Main gives org.example.Main. Otherwise that character is the
    // terminator and givenClass is empty.
    const char* givenClass = mainModule[name.length] == '/' ? mainModule + name.length + 1 : "";

    jclass layerType = env->FindClass("java/lang/ModuleLayer");
    LocalRef layerTypeRef(env, layerType);
    jmethodID boot =
        layerType != nullptr ? env->GetStaticMethodID(layerType, "boot", "()Ljava/lang/ModuleLayer;") : nullptr;
    if (boot == nullptr) {
        clearPendingException(env, true);
        trace("main module", name.CStr(), "this runtime has no modules (Java 9 and later have)");
        return MainClassNotFound;
    }
    // Only the boot layer is searched, so the module must have been resolved when the VM started.
    jobject layer = env->CallStaticObjectMethod(layerType, boot);
    LocalRef layerRef(env, layer);
    jstring nameText = env->NewStringUTF(name.CStr());
    LocalRef nameTextRef(env, nameText);
    // If boot() failed, layer is null and every later step of this chain yields null, so the run
    // ends at the not-in-the-boot-layer trace.
    jobject found = callObjectMethod(env, layer, "findModule", "(Ljava/lang/String;)Ljava/util/Optional;", nameText);
    LocalRef foundRef(env, found);
    jobject module = optionalValue(env, found);
    LocalRef moduleRef(env, module);
    if (module == nullptr) {
        trace("main module", name.CStr(), "not in the boot layer");
        return MainClassNotFound;
    }

    jstring className = nullptr;
    // A CLASS given after the slash wins over the descriptor. Otherwise mainClass() gives an
    // Optional of String, whose value, when present, is a java.lang.String and so is cast to
    // jstring.
    if (*givenClass != 0) {
        className = env->NewStringUTF(givenClass);
    } else {
        jobject descriptor = callObjectMethod(env, module, "getDescriptor", "()Ljava/lang/module/ModuleDescriptor;");
        LocalRef descriptorRef(env, descriptor);
        jobject named = callObjectMethod(env, descriptor, "mainClass", "()Ljava/util/Optional;");
        LocalRef namedRef(env, named);
        className = static_cast<jstring>(optionalValue(env, named));
    }
    LocalRef classNameRef(env, className);
    if (className == nullptr) {
        trace("main module", name.CStr(), "its descriptor names no main class: give NAME/CLASS");
        return MainClassNotFound;
    }
    // Class.forName with a module returns null without throwing when the module lacks the class.
    // Both that case and a failed lookup end here.
    jclass mainType = findClassInModule(env, module, className);
    if (mainType == nullptr) {
        // The trace gives the whole NAME/CLASS text, so the class that was missing can be seen.
        trace("main module", mainModule, "the module holds no such class");
        return MainClassNotFound;
    }
    LocalRef mainTypeRef(env, mainType);
    return runMainMethod(host, mainType, argc, argv);
}

void callSystemExit(JNIEnv* env, int status)
{
    jclass system = env->FindClass("java/lang/System");
    if (system == nullptr) {
        clearPendingException(env, false);
        return;
    }
    LocalRef systemRef(env, system);
    jmethodID exitMethod = env->GetStaticMethodID(system, "exit", "(I)V");
    if (exitMethod == nullptr) {
        clearPendingException(env, false);
        return;
    }
    // A System.exit that succeeds never returns. Reaching the next line means the call threw, and
    // every failure path here clears the exception and returns quietly.
    env->CallStaticVoidMethod(system, exitMethod, static_cast<jint>(status));
    clearPendingException(env, false);
}
