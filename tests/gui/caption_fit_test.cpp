// No caption is cut at 96 dpi: every label, link and button caption fits its
// box in the face the host really uses (check boxes, whose captions are meant
// to be hidden, aside).

#include "gui_session.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

using namespace tarn;
using namespace tarn::testing;

class CaptionFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qt::install_look();
        QCOMPARE(qt::px(Twips{15}), 1);
    }

    void everyCaptionFitsItsBox_data() { add_form_rows(); }

    void everyCaptionFitsItsBox()
    {
        QFETCH(int, form);
        const auto id = static_cast<FormId>(form);
        GuiSession s;
        s.registry.hide(id);
        const qt::FormWindow* w = s.window(id);
        const FormDescription& d = w->description();
        for (ControlIndex i = 0; i < d.Controls.size(); ++i) {
            const ControlDescription& c = d.Controls[i];
            if (c.Caption.empty() || (c.Kind != ControlKind::Label && c.Kind != ControlKind::CommandButton))
                continue;
            const QWidget* cw = w->control(i);
            const QFontMetrics fm(cw->font());
            QString text = QString::fromUtf8(c.Caption.data(), c.Caption.size());
            text.remove('&');
            const QString where = QStringLiteral("%1 '%2'").arg(QString::fromUtf8(c.Name.data(), c.Name.size()), text);
            if (c.Kind == ControlKind::CommandButton) {
                // Room for the button's bevel on both sides.
                QVERIFY2(fm.horizontalAdvance(text) <= cw->width() - 6, qPrintable(where));
                continue;
            }
            // Wrapped inside the box, every word fits its width and the ink of
            // the last line stays above the box's bottom edge.
            const QRect wrapped =
                fm.boundingRect(QRect(0, 0, cw->width(), 10000), Qt::TextWordWrap | Qt::AlignTop, text);
            const int lines = std::max(1, (wrapped.height() + fm.leading()) / fm.lineSpacing());
            const int ink_bottom = (lines - 1) * fm.lineSpacing() + fm.ascent() + fm.tightBoundingRect(text).bottom();
            QVERIFY2(ink_bottom <= cw->height(), qPrintable(where + " needs more height than its box has"));
            for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
                QVERIFY2(fm.horizontalAdvance(word) <= cw->width(),
                         qPrintable(where + " has a word wider than its box"));
        }
    }

    // The category check boxes are as narrow as their box: none of their
    // caption text shows.
    void checkBoxesShowNoCaption()
    {
        for (const FormDescription* d : forms::all()) {
            GuiSession s;
            s.registry.hide(d->Name);
            for (ControlIndex i = 0; i < d->Controls.size(); ++i) {
                if (d->Controls[i].Kind != ControlKind::CheckBox)
                    continue;
                const QWidget* box = s.window(d->Name)->control(i);
                QCOMPARE(box->width(), 17);
                QVERIFY(box->sizeHint().width() > box->width() + 5);
            }
        }
    }
};

QTEST_MAIN(CaptionFit)
#include "caption_fit_test.moc"
