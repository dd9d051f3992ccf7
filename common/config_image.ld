SECTIONS
{
  .kvconfig : { KEEP(*(.kvconfig)) }
}
INSERT AFTER .interp;
