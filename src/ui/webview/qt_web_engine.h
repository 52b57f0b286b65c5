#pragma once

// The program's web engine: Qt WebEngine where this build has it. Only the
// program links the engine; the library and the tests never load it.

// Before the application object is made.
void prepareWebEngine();
// Installs the engine as the embedded pages' engine (nothing without one).
void installWebEngine();
