/*
 * Reads the caption's font with its colour, and opens the properties dialog.
 */
#include "PropForm.h"
#include "Unit1.h"

TFont TForm1::CaptionFont() const {
    return TFont::FromQFont(Label1->font(), Label1->FontColor());
}

void TForm1::aPropertiesExecute() {
    TPropForm::Execute(*this);
}
