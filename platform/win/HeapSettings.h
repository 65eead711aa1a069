#pragma once
// How the C library's heap serves the large blocks of a window's repaint.

// Keeps freed blocks of up to 32 MiB in the heap for the next ones. A window that holds an OpenGL
// view is composed through OpenGL: Qt copies the window's image (several MiB) into new memory on
// every repaint and frees it again. By default the C library maps such blocks from the system
// and unmaps them at once, so each repaint faults and clears every page of the copies anew, which
// costs the window's thread more than the drawing itself. Called once at the start, before the
// window exists; does nothing where the C library has no such setting.
void KeepLargeBlocksInHeap();
