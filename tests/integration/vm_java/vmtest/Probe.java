// Reports what the launcher handed over: arguments, VM options, class path, the fixed properties, the runtime,
// the folder and the environment.
// SPDX-License-Identifier: Apache-2.0
package vmtest;

import java.lang.management.ManagementFactory;

public class Probe {
    public static void main(String[] args) {
        System.out.println("argc=" + (args == null ? "null" : String.valueOf(args.length)));
        for (int i = 0; i < args.length; i++) {
            StringBuilder units = new StringBuilder();
            for (char c : args[i].toCharArray())
                units.append(String.format(" %04X", (int) c));
            System.out.println("arg[" + i + "]=" + args[i] + " units" + units);
        }
        for (String option : ManagementFactory.getRuntimeMXBean().getInputArguments())
            System.out.println("input=" + option);
        System.out.println("class.path=" + System.getProperty("java.class.path"));
        System.out.println("app.path=" + System.getProperty("wyr.app.path"));
        System.out.println("app.home=" + System.getProperty("application.home"));
        System.out.println("java.home=" + System.getProperty("java.home"));
        System.out.println("user.dir=" + System.getProperty("user.dir"));
        // Variables named by probe.env (comma-separated), as the program sees them.
        String variables = System.getProperty("probe.env", "");
        for (String name : variables.isEmpty() ? new String[0] : variables.split(","))
            System.out.println("env " + name + "=" + System.getenv(name));
        // Classes named by probe.classes (comma-separated) show which class path entry serves them.
        String wanted = System.getProperty("probe.classes", "");
        for (String name : wanted.isEmpty() ? new String[0] : wanted.split(",")) {
            try {
                Class<?> found = Class.forName(name);
                System.out.println("class " + name + " from " + found.getProtectionDomain().getCodeSource().getLocation());
            } catch (ClassNotFoundException e) {
                System.out.println("class " + name + " missing");
            }
        }
    }
}
