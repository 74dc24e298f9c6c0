// The console launcher's process entry.
#include "launcher/entry.h"

int main(int argc, char** argv) { return runLauncher(argc, argv, LauncherKind::console); }
