// Which of the two launchers runs: the console one or the windowless one.
// SPDX-License-Identifier: Apache-2.0
#pragma once

enum class LauncherKind { console, windowless };
