// The JDKs an application folder is linked from: what their release files say, and their jdeps and jlink.
// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

// What a JDK's home folder says of itself.
struct JdkFacts {
    std::string home;
    // JAVA_VERSION as written, and its feature number: 17 for "17.0.7".
    std::string version;
    int feature = 0;
    // "Windows" or "Linux" (the release file's OS_NAME), and the processor as the launcher
    // facts name it: "x86_64", "i686", "aarch64".
    std::string system;
    std::string machine;
    // The release file's MODULES, separated by spaces.
    std::string modules;
    bool hasJmods = false;
};

// The first bytes of a program file, enough for its headers; false, with the reason, when it cannot be read.
bool readProgramHead(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& reason);

// The system and processor of the program in 'bytes': an ELF file is Linux, a PE file Windows.
// False when it is neither.
bool programSystem(const std::vector<uint8_t>& bytes, std::string& system, std::string& machine);

// Reads 'home'/release; the jvm library's format decides the system or processor that the file
// leaves out. False, with the reason, when 'home' is no Java runtime.
bool readJdkFacts(const std::string& home, JdkFacts& facts, std::string& problem);

// The system and processor wyr-pack itself runs on, from its own executable.
bool hostSystem(std::string& system, std::string& machine, std::string& problem);

// The jlink that links a runtime of 'target' on this machine, and the JDK it belongs to: 'given'
// (a jlink or a JDK home, from --jlink), the target's own where it runs here, else a local JDK of
// the same feature version (JAVA_HOME, then the system's JDK folders, then the PATH).
bool chooseJlink(const JdkFacts& target, const std::string& given, std::string& jlink, JdkFacts& tools,
                 std::string& problem);

// The modules the jars need, by jdeps beside 'jlink' at the target's feature version, joined
// with those of 'added' and sorted; java.base always among them.
bool findModules(const std::string& jlink, const JdkFacts& target, const std::vector<std::string>& jars,
                 const std::vector<std::string>& added, std::vector<std::string>& modules, std::string& problem);

// Links the runtime image at 'output', which must not exist yet; 'applicationModules' are module
// jars or folders of them that 'modules' may name. 'classData' adds the base class-data archive,
// which only a runtime that runs here can write, where the jlink can.
bool linkRuntime(const std::string& jlink, const JdkFacts& tools, const JdkFacts& target,
                 const std::vector<std::string>& modules, const std::vector<std::string>& applicationModules,
                 bool classData, const std::string& output, std::string& problem);
