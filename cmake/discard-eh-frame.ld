/* Added to the i686 Windows launchers' default linker script: the C runtime's objects bring DWARF
   unwind tables that only a C++ exception or libgcc's unwinder would read, and neither is linked.
   SPDX-License-Identifier: Apache-2.0 */
SECTIONS
{
  /DISCARD/ : { *(.eh_frame) }
}
INSERT BEFORE .text;
