/*
 * Hands `trans` to the dig layer once, from Start, which switches digging on.
 */
#include "digging/DigLayerTrigger.h"

#include "digging/DigLayerScript.h"

void DigLayerTrigger::Start() {
    myDigLayerScript.Require().StartLayer(trans.get());
}
