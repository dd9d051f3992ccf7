SECTIONS
{
  .kvconfig : { KEEP(*(.kvconfig)) }
}
INSERT BEFORE .init;
