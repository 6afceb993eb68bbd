/* The DLL star_saver.c built with -DNEEDS_HELPER_DLL imports; never put
 * into the package. */
__declspec(dllexport) int star_frames(void) { return 30; }
