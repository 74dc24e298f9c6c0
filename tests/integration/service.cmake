# The service integration: the Java bridge, systemd units, their sandbox on the real JVM and notify services, Wine's service manager (double and Windows JDK), accounts, events and shutdown.
# SPDX-License-Identifier: Apache-2.0
wyr_integration_test(service_bridge service_bridge.sh LABELS linux)
wyr_integration_test(service_linux service_linux.sh LABELS linux)
wyr_integration_test(service_systemd service_systemd.sh LABELS linux)
wyr_integration_test(service_sandbox_linux service_sandbox_linux.sh LABELS linux)
wyr_integration_test(service_wine service_wine.sh LABELS wine)
wyr_integration_test(service_wine_jdk service_wine_jdk.sh LABELS wine)
wyr_integration_test(service_stop_wine_jdk service_stop_wine_jdk.sh LABELS wine)
wyr_integration_test(service_log_wine service_log_wine.sh LABELS wine)
wyr_integration_test(service_admin_wine service_admin_wine.sh LABELS wine)
