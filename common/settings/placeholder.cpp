// Defines one global integer, zero at start, and nothing else.
int pxcommon_placeholder;
