/*
 * Sets up a Scintilla editor for Pascal scripts and converts selection positions between the
 * characters of text() and Scintilla's UTF-8 byte offsets. SetHighlighter stores the lexer, sets
 * its fonts and colours, attaches it and builds the line-number gutter. SetFontColor only
 * recolours once that lexer is known, so the colour setters may be called before or after it. Key
 * presses are offered to OnKeyDown before the editor handles them.
 */
#include "SourceEditor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <Qsci/qscilexerpascal.h>

namespace oseditor {

namespace {

// Scintilla takes font sizes in points only.
QFont PixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Converts pixels to points at the screen's logical DPI: 13 px at 96 dpi is 9.75 pt, and 96
    // dpi is assumed when there is no screen.
    font.setPointSizeF(pixels * 72.0 / dpi);
    font.setBold(bold);
    return font;
}

// Styles that take the editor's font colour: everything the highlighter does not colour itself.
constexpr int FontColoredStyles[] = {
    QsciLexerPascal::Default,  QsciLexerPascal::PreProcessor, QsciLexerPascal::PreProcessorParenthesis,
    QsciLexerPascal::Number,   QsciLexerPascal::HexNumber,    QsciLexerPascal::Keyword,
    QsciLexerPascal::Operator, QsciLexerPascal::Asm};

} // namespace

TSourceEditor::TSourceEditor(QWidget* parent) : QsciScintilla(parent) {
    // With UTF-8 on, Scintilla positions are byte offsets into the UTF-8 text, which is why the
    // selection routines convert them.
    setUtf8(true);
    setEolMode(EolUnix);
    setCaretLineVisible(true);
    // Keep the active line marked while the focus is elsewhere, as after a run from the tool bar.
    SendScintilla(SCI_SETCARETLINEVISIBLEALWAYS, 1L);
    setCaretLineBackgroundColor(ColorToQColor(FActiveLineColor));
    setTabWidth(2);
    // The horizontal scroll bar only once a line is wider than the window.
    SendScintilla(SCI_SETSCROLLWIDTH, 1L);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
    setAutoIndent(true);
}

void TSourceEditor::SetHighlighter(QsciLexerPascal* highlighter) {
    // Kept so SetFontColor can recolour the lexer later; the editor does not own it.
    FHighlighter = highlighter;
    const QFont font = PixelFont(QStringLiteral("Courier New"), 13);
    highlighter->setDefaultFont(font);
    highlighter->setFont(font);
    highlighter->setPaper(ColorToQColor(clWindow));
    highlighter->setDefaultPaper(ColorToQColor(clWindow));
    for (int style :
         {QsciLexerPascal::Comment, QsciLexerPascal::CommentParenthesis, QsciLexerPascal::CommentLine})
        highlighter->setColor(ColorToQColor(clGray), style);
    highlighter->setColor(ColorToQColor(clNavy), QsciLexerPascal::Identifier);
    for (int style :
         {QsciLexerPascal::SingleQuotedString, QsciLexerPascal::UnclosedString, QsciLexerPascal::Character})
        highlighter->setColor(ColorToQColor(clMaroon), style);
    highlighter->setPaper(ColorToQColor(clWindow), QsciLexerPascal::UnclosedString);
    highlighter->setFont(PixelFont(QStringLiteral("Courier New"), 13, true), QsciLexerPascal::Operator);
    highlighter->setFont(PixelFont(QStringLiteral("Courier New"), 13, true), QsciLexerPascal::Keyword);
    setLexer(highlighter);
    // Applies the stored colour, which SetFontColor could not apply while FHighlighter was null.
    SetFontColor(FFontColor);

    // The gutter: line numbers with room for three digits and 10 pixels on either side.
    const QFont gutterFont = PixelFont(QStringLiteral("Courier New"), 11);
    setMarginsFont(gutterFont);
    setMarginsForegroundColor(ColorToQColor(clGray));
    setMarginsBackgroundColor(ColorToQColor(clBtnFace));
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(0, QStringLiteral("999"));
    // The width of "999" in the gutter font plus 20 px, giving 10 px on either side.
    setMarginWidth(0, marginWidth(0) + 20);
    // Margin 1 gets zero width, so only the line numbers show.
    setMarginWidth(1, 0);
    setFolding(NoFoldStyle);
    setCaretLineBackgroundColor(ColorToQColor(FActiveLineColor));
}

void TSourceEditor::SetActiveLineColor(TColor color) {
    FActiveLineColor = color;
    setCaretLineBackgroundColor(ColorToQColor(color));
}

void TSourceEditor::SetFontColor(TColor color) {
    FFontColor = color;
    if (!FHighlighter)
        return;
    const QColor qcolor = ColorToQColor(color);
    FHighlighter->setDefaultColor(qcolor);
    for (int style : FontColoredStyles)
        FHighlighter->setColor(qcolor, style);
}

int TSourceEditor::CharsToBytes(int chars) const {
    // Counts the UTF-8 bytes of the first chars characters: in "éa", 1 char is 2 bytes. Each call
    // copies the whole text.
    return static_cast<int>(text().left(chars).toUtf8().size());
}

int TSourceEditor::BytesToChars(int bytes) const {
    // Decodes the first bytes of the UTF-8 text and counts the characters: in "éa", 2 bytes are 1
    // char.
    return static_cast<int>(QString::fromUtf8(text().toUtf8().left(bytes)).size());
}

int TSourceEditor::SelStart() const {
    return BytesToChars(static_cast<int>(SendScintilla(SCI_GETSELECTIONSTART)));
}

int TSourceEditor::SelEnd() const {
    return BytesToChars(static_cast<int>(SendScintilla(SCI_GETSELECTIONEND)));
}

void TSourceEditor::SetSel(int start, int end) {
    // Positions are clamped to the text's length in characters: SetSel(-5, 99) on 10 characters
    // selects 0 to 10. Both are then turned into byte offsets for SCI_SETSEL.
    const int length = static_cast<int>(text().size());
    start = std::clamp(start, 0, length);
    end = std::clamp(end, 0, length);
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(CharsToBytes(start)),
                  static_cast<long>(CharsToBytes(end)));
}

void TSourceEditor::keyPressEvent(QKeyEvent* event) {
    // OnKeyDown runs first; the base editor is always called afterwards with the same event.
    if (OnKeyDown)
        OnKeyDown(event);
    QsciScintilla::keyPressEvent(event);
}

} // namespace oseditor
