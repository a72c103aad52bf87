/*
 * Checks how the skin record copies itself, when it counts as empty, and how its bubble setters
 * and two free colour functions read text. For the copy and assignment tests, filledSkin fills a
 * record and dumpSkin flattens it to a list of strings, so that two records can be compared in one
 * step. The parsing tests are table-driven: Qt Test runs a _data slot first, then the slot of the
 * same name once per row, which fetches the columns by the names declared there. Each test builds
 * its own records, so no state passes between them.
 */
#include <QtTest>

#include "RecordCopyCheck.h"
#include "records/SysUIData.h"

namespace {

// Puts one string per field into the list, the two flags first. Comparison goes by position, and a
// field left out here is not compared by the copy tests, so a new field has to be added both here
// and in filledSkin.
QStringList dumpSkin(const SysUIData &s)
{
    return {asText(s.spareFlag), asText(s.isSkinPack),
            s.packId, s.packName, s.spareText1, s.themeColor,
            s.spareText2, s.mainWidgetLeftColorBegin, s.mainWidgetLeftColorEnd, s.chatWidgetBGColor,
            s.normalWidgetLeftColor, s.normalWidgetRightColor, s.listHoverColor, s.listSelectColor,
            s.waterMarkColor, s.chatMaskColor, s.mainWidgetIconNormalColor, s.mainWidgetIconPressColor,
            s.chatTitleColor, s.nailMsgBGColor, s.nailMsgNameColor, s.mainWidgetLeftBG,
            s.mainWidgetLeftBGPattern, s.chatWidgetBG, s.chatWidgetBGPattern, s.previewBG,
            s.leftBubbleImage, s.leftBubbleBorder, s.leftBubblePadding, s.rightBubbleImage,
            s.rightBubbleBorder, s.rightBubblePadding, s.themeFolder, s.chatIcon,
            s.chatIconPress, s.mainListIcon, s.mainListIconPress, s.applicationIcon,
            s.applicationIconPress, s.socialityIcon, s.socialityIconPress, s.workBenchIcon,
            s.workBenchIconPress, s.buttonBorderColor, s.buttonBgColor, s.accentColor,
            s.buttonDisabledBgColor, s.buttonTextColor, s.buttonHoverTextColor, s.buttonDisabledTextColor,
            s.fillButtonBgColor, s.fillButtonHoverBgColor, s.fillButtonDisabledBgColor, s.fillButtonTextColor,
            s.secondaryTextColor, s.accentTextColor, s.iconButtonHoverColor, s.iconButtonLightHoverColor,
            s.iconButtonAlertColor, s.iconDisabledColor, s.editBgColor, s.editBorderColor,
            s.editHoverBorderColor, s.editSeparatorColor, s.spareText3, s.checkBoxStyle,
            s.checkBoxUncheckedHoverStyle, s.checkBoxCheckedStyle, s.checkBoxCheckedHoverStyle, s.checkBoxDisabledStyle,
            s.radioButtonStyle, s.radioButtonUncheckedHoverStyle, s.radioButtonCheckedStyle, s.radioButtonCheckedHoverStyle,
            s.radioButtonDisabledStyle};
}

// Gives a value to each field that dumpSkin lists. Two calls have to produce equal records,
// because assignKeepsEveryField compares the record assigned from one call with the dump of
// another.
SysUIData filledSkin()
{
    FieldValues v;
    SysUIData s;
    s.spareFlag = true;
    s.isSkinPack = true;
    s.packId = v.text();
    s.packName = v.text();
    s.spareText1 = v.text();
    s.themeColor = v.text();
    s.spareText2 = v.text();
    s.mainWidgetLeftColorBegin = v.text();
    s.mainWidgetLeftColorEnd = v.text();
    s.chatWidgetBGColor = v.text();
    s.normalWidgetLeftColor = v.text();
    s.normalWidgetRightColor = v.text();
    s.listHoverColor = v.text();
    s.listSelectColor = v.text();
    s.waterMarkColor = v.text();
    s.chatMaskColor = v.text();
    s.mainWidgetIconNormalColor = v.text();
    s.mainWidgetIconPressColor = v.text();
    s.chatTitleColor = v.text();
    s.nailMsgBGColor = v.text();
    s.nailMsgNameColor = v.text();
    s.mainWidgetLeftBG = v.text();
    s.mainWidgetLeftBGPattern = v.text();
    s.chatWidgetBG = v.text();
    s.chatWidgetBGPattern = v.text();
    s.previewBG = v.text();
    // The bubble fields are set directly and not through their setters: the image setter keeps
    // only a path that ends in four numbers and also derives the border, and the padding setter
    // subtracts that border. Either would replace the plain values that the copy tests look for.
    s.leftBubbleImage = v.text();
    s.leftBubbleBorder = v.text();
    s.leftBubblePadding = v.text();
    s.rightBubbleImage = v.text();
    s.rightBubbleBorder = v.text();
    s.rightBubblePadding = v.text();
    s.themeFolder = v.text();
    s.chatIcon = v.text();
    s.chatIconPress = v.text();
    s.mainListIcon = v.text();
    s.mainListIconPress = v.text();
    s.applicationIcon = v.text();
    s.applicationIconPress = v.text();
    s.socialityIcon = v.text();
    s.socialityIconPress = v.text();
    s.workBenchIcon = v.text();
    s.workBenchIconPress = v.text();
    s.buttonBorderColor = v.text();
    s.buttonBgColor = v.text();
    s.accentColor = v.text();
    s.buttonDisabledBgColor = v.text();
    s.buttonTextColor = v.text();
    s.buttonHoverTextColor = v.text();
    s.buttonDisabledTextColor = v.text();
    s.fillButtonBgColor = v.text();
    s.fillButtonHoverBgColor = v.text();
    s.fillButtonDisabledBgColor = v.text();
    s.fillButtonTextColor = v.text();
    s.secondaryTextColor = v.text();
    s.accentTextColor = v.text();
    s.iconButtonHoverColor = v.text();
    s.iconButtonLightHoverColor = v.text();
    s.iconButtonAlertColor = v.text();
    s.iconDisabledColor = v.text();
    s.editBgColor = v.text();
    s.editBorderColor = v.text();
    s.editHoverBorderColor = v.text();
    s.editSeparatorColor = v.text();
    s.spareText3 = v.text();
    s.checkBoxStyle = v.text();
    s.checkBoxUncheckedHoverStyle = v.text();
    s.checkBoxCheckedStyle = v.text();
    s.checkBoxCheckedHoverStyle = v.text();
    s.checkBoxDisabledStyle = v.text();
    s.radioButtonStyle = v.text();
    s.radioButtonUncheckedHoverStyle = v.text();
    s.radioButtonCheckedStyle = v.text();
    s.radioButtonCheckedHoverStyle = v.text();
    s.radioButtonDisabledStyle = v.text();
    return s;
}

} // namespace

class TestSysUIData : public QObject
{
    Q_OBJECT

private slots:
    void copyKeepsEveryField();
    void assignKeepsEveryField();
    void emptiness();

    void bubbleImage_data();
    void bubbleImage();

    void bubblePadding_data();
    void bubblePadding();

    void colorHexToRgbText_data();
    void colorHexToRgbText();

    void colorFromHexText_data();
    void colorFromHexText();
};

void TestSysUIData::copyKeepsEveryField()
{
    const QStringList dumped = dumpSkin(filledSkin());
    // 2 flags and 73 texts. The count ties this test to the list in dumpSkin, so adding a field
    // there means raising it here.
    QCOMPARE(dumped.size(), 75);
    checkCopyKeepsEveryField(filledSkin(), dumpSkin);
}

void TestSysUIData::assignKeepsEveryField()
{
    SysUIData target;
    // The target already holds a pack id, so the assignment has to replace an old value and not
    // just fill a fresh record.
    target.setPackId(QStringLiteral("before"));
    target.assign(filledSkin());
    QCOMPARE(dumpSkin(target), dumpSkin(filledSkin()));
}

void TestSysUIData::emptiness()
{
    SysUIData s;
    QVERIFY(s.isEmpty());
    QVERIFY(!s.isSkinPack);
    QVERIFY(!s.spareFlag);
    // Emptiness is decided by the pack id: a record with only a name still counts as empty.
    s.setPackName(QStringLiteral("Name only"));
    QVERIFY(s.isEmpty());
    s.setPackId(QStringLiteral("ThemeGreen"));
    QVERIFY(!s.isEmpty());

    // No pack id is set on this record, and the copy still has to carry both colours over, with
    // the leading hash unchanged.
    SysUIData gradient;
    gradient.setMainWidgetLeftColorBegin(QStringLiteral("#7fc1ef"));
    gradient.setMainWidgetLeftColorEnd(QStringLiteral("#4f98e3"));
    const SysUIData copy(gradient);
    QCOMPARE(copy.getMainWidgetLeftColorBegin(), QStringLiteral("#7fc1ef"));
    QCOMPARE(copy.getMainWidgetLeftColorEnd(), QStringLiteral("#4f98e3"));
}

void TestSysUIData::bubbleImage_data()
{
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("path");
    // The same word in the border column means that the border derived from the previous image
    // stays too.
    QTest::addColumn<QString>("image");    // "keep": the previous value stays
    QTest::addColumn<QString>("border");

    const QString left = QStringLiteral("images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png");
    const QString right = QStringLiteral("images/Bubbles/bg_chat_bubble_default_right_22_9_3_3.png");
    // The last four underscore-separated parts of the file name are the border widths, without the
    // extension. They appear twice: bare in the image text, after url(...), and with px in the
    // border text. Here 22_3_3_9 becomes "22 3 3 9" and "22px 3px 3px 9px".
    QTest::newRow("left default") << false << left
                                  << QStringLiteral("url(%1) 22 3 3 9 fill stretch stretch").arg(left)
                                  << "22px 3px 3px 9px";
    QTest::newRow("right default") << true << right
                                   << QStringLiteral("url(%1) 22 9 3 3 fill stretch stretch").arg(right)
                                   << "22px 9px 3px 3px";
    // The smallest name that is accepted: the numbers are the whole name and nothing comes before
    // them.
    QTest::newRow("exactly four parts") << false << "1_2_3_4.png"
                                        << "url(1_2_3_4.png) 1 2 3 4 fill stretch stretch"
                                        << "1px 2px 3px 4px";
    // The only dot belongs to the folder, not to an extension. Cutting the path at its last dot
    // would leave nothing to parse, yet 5, 6, 7 and 8 have to be found.
    QTest::newRow("dot in a folder") << true << "./bubbles/b_5_6_7_8"
                                     << "url(./bubbles/b_5_6_7_8) 5 6 7 8 fill stretch stretch"
                                     << "5px 6px 7px 8px";
    QTest::newRow("three parts") << false << "images/b_1_2.png" << "keep" << "keep";
    QTest::newRow("no parts") << true << "plain.png" << "keep" << "keep";
    QTest::newRow("empty") << false << "" << "keep" << "keep";
    // Splitting at underscores gives four parts here, but all are empty, so counting the parts is
    // not enough to accept a path.
    QTest::newRow("only underscores") << true << "___" << "keep" << "keep";
    // Four parts again, "bg", "chat", "bubble" and "default", none of them a number.
    QTest::newRow("words not numbers") << false << "bg_chat_bubble_default.png" << "keep" << "keep";
}

void TestSysUIData::bubbleImage()
{
    QFETCH(bool, right);
    QFETCH(QString, path);
    QFETCH(QString, image);
    QFETCH(QString, border);

    SysUIData s;
    // The earlier path has four valid numbers, so it is stored with a 1px border. The "keep" rows
    // can then tell a value left alone from one that was cleared, since a fresh record would hold
    // empty texts in both cases.
    const QString previous = QStringLiteral("images/Bubbles/prev_1_1_1_1.png");
    if (right)
        s.setRightBubbleImage(previous);
    else
        s.setLeftBubbleImage(previous);
    // A copy taken between the two setter calls; it preserves the state that the "keep" rows are
    // compared with.
    const SysUIData before = s;

    if (right)
        s.setRightBubbleImage(path);
    else
        s.setLeftBubbleImage(path);

    const QString gotImage = right ? s.getRightBubbleImage() : s.getLeftBubbleImage();
    const QString gotBorder = right ? s.getRightBubbleBorder() : s.getLeftBubbleBorder();
    const QString wasImage = right ? before.getRightBubbleImage() : before.getLeftBubbleImage();
    const QString wasBorder = right ? before.getRightBubbleBorder() : before.getLeftBubbleBorder();
    QCOMPARE(gotImage, image == QLatin1String("keep") ? wasImage : image);
    QCOMPARE(gotBorder, border == QLatin1String("keep") ? wasBorder : border);
    // The other side is never touched.
    QCOMPARE(right ? s.getLeftBubbleImage() : s.getRightBubbleImage(), QString());
}

void TestSysUIData::bubblePadding_data()
{
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("margin");
    QTest::addColumn<QString>("padding");

    // The setter stores the margin minus the border, side by side in the same order. The border
    // here is 18 91 75 18, so nothing is left over.
    QTest::newRow("margin equals border") << "b_18_91_75_18.png" << "18px 91px 75px 18px"
                                          << "0px 0px 0px 0px";
    // 30-22, 10-3, 8-3 and 20-9 give 8, 7, 5 and 11.
    QTest::newRow("margin minus border") << "b_22_3_3_9.png" << "30px 10px 8px 20px"
                                         << "8px 7px 5px 11px";
    // The result is not clamped at zero: 2-22 stays -20px.
    QTest::newRow("negative difference") << "b_22_3_3_9.png" << "2px 3px 3px 9px"
                                         << "-20px 0px 0px 0px";
    // Without an image there is no border to subtract, and the margin is stored as it was given.
    QTest::newRow("no image yet") << "" << "18px 91px 75px 18px" << "18px 91px 75px 18px";
    // A margin that does not have four parts is stored unchanged, even though a border is known.
    QTest::newRow("three margin parts") << "b_1_1_1_1.png" << "5px 5px 5px" << "5px 5px 5px";
    // "xpx" is read as 0 and the subtraction still takes place: 0-1, 5-2, 5-3 and 5-4.
    QTest::newRow("unparsable part counts 0") << "b_1_2_3_4.png" << "xpx 5px 5px 5px"
                                              << "-1px 3px 2px 1px";
}

void TestSysUIData::bubblePadding()
{
    QFETCH(QString, image);
    QFETCH(QString, margin);
    QFETCH(QString, padding);

    SysUIData s;
    // The image has to be set before the padding, because the padding setter uses the border known
    // at the time of its call. An empty image skips this step and leaves the record without a
    // border.
    if (!image.isEmpty()) {
        s.setLeftBubbleImage(image);
        s.setRightBubbleImage(image);
    }
    s.setLeftBubblePadding(margin);
    s.setRightBubblePadding(margin);
    QCOMPARE(s.getLeftBubblePadding(), padding);
    QCOMPARE(s.getRightBubblePadding(), padding);
}

void TestSysUIData::colorHexToRgbText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rgb");
    QTest::newRow("with hash") << "#f7f7f7" << "247,247,247";
    QTest::newRow("without hash") << "f2f2f2" << "242,242,242";
    // 34, BB and 9C are read as hexadecimal pairs: 52, 187 and 156.
    QTest::newRow("upper case") << "#34BB9C" << "52,187,156";
    // Red and green come from the first two pairs and blue from the last one, so 33 is dropped and
    // 44 gives 68.
    QTest::newRow("eight digits keep last pair as blue") << "#11223344" << "17,34,68";
    // A pair that is not hexadecimal counts as 0 and does not make the whole text fail.
    QTest::newRow("not hex") << "#zz00gg" << "0,0,0";
    QTest::newRow("empty") << "" << "0,0,0";
    // Each pair here is "-1", which a signed number parser would accept; it has to count as 0.
    QTest::newRow("signs are not digits") << "-1-1-1" << "0,0,0";
}

void TestSysUIData::colorHexToRgbText()
{
    QFETCH(QString, text);
    QFETCH(QString, rgb);
    // The leading :: is needed: inside the class the plain name means the test slot, which hides
    // the free function.
    QCOMPARE(::colorHexToRgbText(text), rgb);
}

void TestSysUIData::colorFromHexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("opaque red") << "ff0000" << QColor(255, 0, 0, 255);
    // Alpha is the last pair, 80 being 128, unlike the #AARRGGBB text that QColor itself reads,
    // where alpha comes first.
    QTest::newRow("red with alpha") << "ff000080" << QColor(255, 0, 0, 128);
    // Missing pairs take defaults: 0 for green and blue, 255 for alpha.
    QTest::newRow("short") << "ff" << QColor(255, 0, 0, 255);
    QTest::newRow("not hex") << "gg00zz" << QColor(0, 0, 0, 255);
}

void TestSysUIData::colorFromHexText()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const QColor got = ::colorFromHexText(text);
    // An invalid QColor also reads as black, so without this check the "not hex" row could pass on
    // a colour that was never set.
    QVERIFY(got.isValid());
    QCOMPARE(got.rgba(), color.rgba());
}

// Runs under QCoreApplication, so no display is needed; QColor works without one. The moc file has
// to be included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSysUIData)
#include "tst_sysuidata.moc"
