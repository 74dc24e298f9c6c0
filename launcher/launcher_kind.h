// Which of the two launchers runs: the console one or the windowless one.
#pragma once

enum class LauncherKind { console, windowless };
