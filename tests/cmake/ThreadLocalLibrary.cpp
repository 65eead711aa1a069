// A loaded library whose only thread-local variable is one pointer: each thread that first
// reaches it gets a block of its own from the dynamic loader (dynamic thread-local storage), which
// starts at the variable.

extern "C" {

__attribute__((visibility("default"))) void** ThreadLocalSlot() {
    thread_local void* slot = nullptr;
    return &slot;
}
}
