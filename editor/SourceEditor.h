#pragma once

#include "VclColor.h"

#include <Qsci/qsciscintilla.h>
#include <functional>

class QsciLexerPascal;

namespace oseditor {

// Light red of the line where a script error stands (0x00BBGGRR).
constexpr TColor ErrorLineColor = 0xBBBBFF;

// The source editor: Pascal highlighting, line numbers, the active line in its own colour, and
// selection positions counted in characters of text(), as the script engine counts ErrPos.
class TSourceEditor : public QsciScintilla {
public:
    explicit TSourceEditor(QWidget* parent = nullptr);

    // Takes the highlighter (owned elsewhere) and sets up fonts and colours around it.
    void SetHighlighter(QsciLexerPascal* highlighter);

    TColor ActiveLineColor() const { return FActiveLineColor; }
    void SetActiveLineColor(TColor color);
    // Colour of the text the highlighter leaves uncoloured (keywords, numbers, symbols).
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor color);

    int SelStart() const;
    int SelEnd() const;
    // Caret at end, anchor at start, scrolled into view.
    void SetSel(int start, int end);

    // Asked on every key press before the editor handles the key.
    std::function<void(QKeyEvent* event)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int CharsToBytes(int chars) const;
    int BytesToChars(int bytes) const;

    QsciLexerPascal* FHighlighter = nullptr;
    TColor FActiveLineColor = clInactiveBorder;
    TColor FFontColor = clWindowText;
};

} // namespace oseditor
