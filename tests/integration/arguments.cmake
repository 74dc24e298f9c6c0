# The Java program's arguments under wine: wildcards against java.exe.
wyr_integration_test(arguments_wine arguments_wine.sh LABELS wine)
