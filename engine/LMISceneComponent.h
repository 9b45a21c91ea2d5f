#pragma once

#include "KivExport.h"

namespace Lumora {

// Base of every scene component. The engine reaches the component only
// through these virtual slots, so their order is binding.
class KIV_API LMISceneComponent {
public:
    LMISceneComponent();
    virtual ~LMISceneComponent();  // slots 0, 1

    virtual void initSize(int width, int height);        // slot 2
    virtual void surfaceChanged(int width, int height);  // slot 3
    virtual void reserved4();                            // slot 4
    virtual void updateScene();                          // slot 5
    virtual void drawScene();                            // slot 6
    virtual void handleCommand(int code);                // slot 7
    virtual void setParameter(int index, float value);   // slot 8
    virtual void touchEvent(int action, int x, int y);   // slot 9
    virtual void reserved10();                           // slot 10
    virtual void reserved11();                           // slot 11
    virtual void reserved12();                           // slot 12
    virtual void reserved13();                           // slot 13
    virtual void reserved14();                           // slot 14
    virtual void resetScene();                           // slot 15
    virtual bool isSceneEmpty();                         // slot 16

    // Stores the size, then initSize(width, height).
    void onInitScene(int width, int height);
    void onUpdateScene();
    void onDrawScene();
    // pointerCount entries of x and y; the first pointer's position reaches
    // touchEvent.
    void onTouchEvent(int pointerId, int pointerCount, int action, int* x, int* y);
    bool isEmpty();

protected:
    // The surface size as the engine last handed it on.
    int mWidth = 0;
    int mHeight = 0;

private:
    LMISceneComponent(const LMISceneComponent&) = delete;
    LMISceneComponent& operator=(const LMISceneComponent&) = delete;
};

}  // namespace Lumora
