// A subsystem library must have one source; real code replaces this as it lands.
