// A module whose thread storage is allocated on first access, as a driver's is.
thread_local char tBlock[24];
extern "C" void* tlsBlockAddress() { return tBlock; }
