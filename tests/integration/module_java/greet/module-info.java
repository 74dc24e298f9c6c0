// A library module of the modular test program: exports its one package.
// SPDX-License-Identifier: Apache-2.0
module greet { exports org.example.greet; }
