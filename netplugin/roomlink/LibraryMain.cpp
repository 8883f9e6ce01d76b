// libroomlink.so: the plug-in's layers, of which only the three exports of
// net/NetPlugin.h are visible. Loading the library needs no work of its own.
