// The main module of the modular test program; jar --main-class names Main in its descriptor.
// SPDX-License-Identifier: Apache-2.0
module app { requires greet; }
