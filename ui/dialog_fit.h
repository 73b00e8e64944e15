#pragma once
#include <QSize>
#include <QString>

#include <vector>

class QWidget;

// The properties that name the message (its id) a control's caption and
// tooltip were set from.
inline constexpr const char* kCaptionMessageProperty = "captionMessage";
inline constexpr const char* kToolTipMessageProperty = "toolTipMessage";

// One text of the dialog measured against its room there, with the font
// metrics of the control that shows it.
struct MeasuredText {
    QString strControl;  // the control's object name
    QString strText;     // as shown: without its Alt marker
    bool bToolTip = false;
    int nMessageId = 0;  // the message it came from; 0 when not known
    QSize needed;        // what the text takes, with the control's own margins
    QSize room;          // what the control gives it

    bool FitsAcross() const { return needed.width() <= room.width(); }
    bool FitsDown() const { return needed.height() <= room.height(); }
    bool Fits() const { return FitsAcross() && FitsDown(); }
};

// Every caption and tooltip of the controls of template 102 on dialog. A
// caption's room is its control; a tooltip's is the screen's width (it wraps
// between words, so its longest word is what must fit, or its one line when
// it is plain text).
std::vector<MeasuredText> MeasureDialogTexts(const QWidget& dialog);

// Stretches the dialog until every caption fits its control: across first,
// then down, in steps that keep the template's proportions within each
// direction, never smaller than the template and never beyond the screen's
// free area. A dialog whose captions fit keeps the template's size exactly.
void FitDialogToTexts(QWidget& dialog);
