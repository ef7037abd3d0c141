// Placeholder engine object; start-up and shutdown replace it.
#include "engine/core/Qel.h"

Qel* qel = nullptr;

Qel::Qel(HINSTANCE hInstance, HWND hWnd) : hAppInstance(hInstance), hWindowHandle(hWnd) { qel = this; }
Qel::~Qel() {}
const ClassInfo* Qel::getClassInfo() const { return nullptr; }
