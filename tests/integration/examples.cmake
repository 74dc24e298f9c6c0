wyr_integration_test(examples_linux examples_linux.sh LABELS linux)
