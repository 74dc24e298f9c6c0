// The library module's greeting, which the main module calls across the module boundary.
// SPDX-License-Identifier: Apache-2.0
package org.example.greet;
public class Greeter {
    public static String greet(String[] who) { return "hello " + String.join(",", who); }
}
