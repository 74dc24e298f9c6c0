// The settings keys: each key's name, which of its lines count, and where its lines may stand.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stddef.h>

enum class SettingsKey {
    mainClass,
    option,
    property,
    classPath,
    minJre,
    jreOrder,
    jvmDll,
    stopTimeout,
    restart,
    logFolder,
    logSize,
    logFiles,
    startupCache,
    workdir,
    env,
    serviceHardening,
    mainModule,
    modulePath,
    serviceAccount,
    count
};

// Which lines of a key the launcher takes: the first one, or every one in order.
enum class KeyLines { first, all };

// Where a key's lines are read: only in the embedded settings text, so that a settings file
// beside the executable cannot replace what the package says; or in the settings file first,
// then in the embedded text.
enum class KeyPlace { embeddedOnly, fileThenEmbedded };

struct SettingsKeyFacts {
    SettingsKey key;
    // Lowercase, as wyr-pack writes it; a line belongs to the key when it begins with this name in
    // any letter case, so no name may begin another.
    const char* name;
    KeyLines lines;
    KeyPlace place;
};

inline constexpr SettingsKeyFacts settingsKeys[] = {
    {SettingsKey::mainClass, "mainclass", KeyLines::first, KeyPlace::embeddedOnly},
    {SettingsKey::option, "option", KeyLines::all, KeyPlace::fileThenEmbedded},
    {SettingsKey::property, "property", KeyLines::all, KeyPlace::fileThenEmbedded},
    {SettingsKey::classPath, "classpath", KeyLines::all, KeyPlace::fileThenEmbedded},
    {SettingsKey::minJre, "minjre", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::jreOrder, "jre_order", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::jvmDll, "jvmdll", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::stopTimeout, "stop_timeout", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::restart, "restart", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::logFolder, "log_folder", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::logSize, "log_size", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::logFiles, "log_files", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::startupCache, "startup_cache", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::workdir, "workdir", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::env, "env", KeyLines::all, KeyPlace::fileThenEmbedded},
    {SettingsKey::serviceHardening, "service_hardening", KeyLines::first, KeyPlace::fileThenEmbedded},
    {SettingsKey::mainModule, "main_module", KeyLines::first, KeyPlace::embeddedOnly},
    {SettingsKey::modulePath, "module_path", KeyLines::all, KeyPlace::fileThenEmbedded},
    {SettingsKey::serviceAccount, "service_account", KeyLines::first, KeyPlace::fileThenEmbedded},
};

inline constexpr size_t settingsKeyCount = sizeof(settingsKeys) / sizeof(settingsKeys[0]);

constexpr const SettingsKeyFacts& settingsKeyFacts(SettingsKey key) { return settingsKeys[static_cast<size_t>(key)]; }

constexpr const char* settingsKeyName(SettingsKey key) { return settingsKeyFacts(key).name; }

// settingsKeyFacts finds a key's row by its number.
constexpr bool rowsFollowKeyOrder()
{
    for (size_t index = 0; index < settingsKeyCount; ++index) {
        if (static_cast<size_t>(settingsKeys[index].key) != index)
            return false;
    }
    return settingsKeyCount == static_cast<size_t>(SettingsKey::count);
}
static_assert(rowsFollowKeyOrder(), "one row per settings key, in the order of SettingsKey");
