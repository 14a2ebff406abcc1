/* The engine interface is plain C: this file only has to compile as C and link. */
#include "clarvo_engine.h"
#include "clarvo_plugins.h"

/* Referenced from no test: its existence is the check. */
void ClarvoEngineApiCompilesAsC(void);

void ClarvoEngineApiCompilesAsC(void) {
  ClarvoEngineProperties properties = {sizeof(ClarvoEngineProperties), L"data\\assets", L"data\\icudtl.dat",
                                       L"data\\app.so", "", 0, NULL, kClarvoGraphicsDefault,
                                       kClarvoRenderLoopDefault};
  ClarvoPluginRegisterFunction entries[] = {ClarvoFileDialogPluginRegister, ClarvoScreenInfoPluginRegister,
                                            ClarvoWindowManagerPluginRegister};
  (void)properties;
  (void)entries;
}
