// The main class: its arguments, its module's name and the bridge seen from a named module.
// SPDX-License-Identifier: Apache-2.0
package org.example.app;
public class Main {
    public static void main(String[] args) {
        System.out.println(org.example.greet.Greeter.greet(args) + " in " + Main.class.getModule().getName()
            + ", service " + com.plovatek.wyr.ServiceStatusManager.isRunAsService);
    }
}
