// A header reached by climbing out of the folder bypasses the libraries'
// include folders; the include check refuses it before anything compiles.
#include "../window/custom_window.h"
