// An agent that reports before main: -javaagent makes the runtime load its instrument library.
// SPDX-License-Identifier: Apache-2.0
package vmtest;

import java.lang.instrument.Instrumentation;

public class Agent {
    public static void premain(String options, Instrumentation instrumentation) {
        System.out.println("agent premain " + options);
    }
}
