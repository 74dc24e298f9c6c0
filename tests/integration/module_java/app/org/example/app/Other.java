// A second main class, run when the main module names it: NAME/CLASS.
// SPDX-License-Identifier: Apache-2.0
package org.example.app;
public class Other {
    public static void main(String[] args) { System.out.println("other " + args.length); }
}
