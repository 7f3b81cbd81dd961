// The file the precompiled headers are made for (cmake/Precompiled.cmake):
// it has nothing of its own.
