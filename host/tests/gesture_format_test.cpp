/*
 * Checks the text form of gesture scripts in both directions: parsing text into a script of header
 * settings and timed events, and formatting events and headers back into text. The round trips
 * format, parse again and compare exactly, because a replay has to repeat what was recorded.
 * Refusals are held to the file name, the line number and the start of the reason. The built-in
 * demonstration goes through the same formatter and parser, and its gestures are then checked for
 * balance.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/Gestures.h"

using host::GestureEvent;
using host::GestureKind;
using host::GestureScript;

TEST(GestureFormat, ReadsEveryEventWithCommentsAndBlankLines) {
    // Holds every event once, along with the things to be skipped: a comment line, a comment after
    // an event, an empty line, and blanks before, between and after the words.
    const std::string text =
        "# a session\n"
        "size 800x600\n"
        "\n"
        "0 down 0.25 0.5   # finger\n"
        "0 move 0.3 0.5\n"
        "2 up 0.3 0.5\n"
        "3 alt-down 0.1 0.2\n"
        "3 alt-move 0.1 0.25\n"
        "4 alt-up 0.1 0.25\n"
        "5 hover-enter 0.5 0.5\n"
        "6 hover-move 0.55 0.5\n"
        "7 hover-exit 0.55 0.5\n"
        "8 fade-out\n"
        "9 reset\n"
        "10 refresh-background\n"
        "11 reinit 640x480\n"
        "  12   context-lost  \n";
    GestureScript script;
    std::string error;
    ASSERT_TRUE(host::parseGestures(text, "s.txt", script, error)) << error;
    EXPECT_EQ(script.width, 800);
    EXPECT_EQ(script.height, 600);
    const GestureKind kinds[] = {
        GestureKind::Down,       GestureKind::Move,       GestureKind::Up,
        GestureKind::AltDown,    GestureKind::AltMove,    GestureKind::AltUp,
        GestureKind::HoverEnter, GestureKind::HoverMove,  GestureKind::HoverExit,
        GestureKind::FadeOut,    GestureKind::Reset,      GestureKind::RefreshBackground,
        GestureKind::Reinit,     GestureKind::ContextLost};
    // Checked first and fatally, because the loop below indexes the events by the length of this
    // list.
    ASSERT_EQ(script.events.size(), std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_EQ(script.events[i].kind, kinds[i]) << i;
    EXPECT_EQ(script.events[0].frame, 0);
    EXPECT_FLOAT_EQ(script.events[0].x, 0.25f);
    EXPECT_FLOAT_EQ(script.events[0].y, 0.5f);
    // Event 12 is the reinit. The size line at the top is a setting, not an event, so it takes no
    // place in the list.
    EXPECT_EQ(script.events[12].width, 640);
    EXPECT_EQ(script.events[12].height, 480);
    EXPECT_EQ(script.lastFrame(), 12);
}

TEST(GestureFormat, BadLineIsNamedByItsNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The rows cover frame numbers, positions, sizes, order, repeated header lines, quoting and
    // brush values. Many give only the beginning of the message. The last one spells out the full
    // list of events, so a new event has to be added there too.
    const Case cases[] = {
        {"0 down 0.5 0.5\n\n0 tap 0.5 0.5\n", "g.txt:3: unknown event 'tap'"},
        {"x down 0.5 0.5\n", "g.txt:1: 'x' is not a frame number"},
        {"-1 down 0.5 0.5\n", "g.txt:1: '-1' is not a frame number"},
        {"1.5 up 0.5 0.5\n", "g.txt:1: '1.5' is not a frame number"},
        {"10000001 up 0.5 0.5\n",
         "g.txt:1: '10000001' is not a frame number (a whole number from 0 to 10000000)"},
        {"4294967296 up 0.5 0.5\n", "g.txt:1: '4294967296' is not a frame number"},
        {"7\n", "g.txt:1: frame 7 has no event"},
        {"0 down 0.5\n", "g.txt:1: 'down' takes a position, x and y as fractions of the surface"},
        {"0 down 0.5 0.5 0.5\n", "g.txt:1: 'down' takes a position"},
        {"0 move 0.5 half\n", "g.txt:1: 'half' is not a number"},
        {"0 move 0.5 nan\n", "g.txt:1: 'nan' is not a number"},
        {"0 move 0x1p-1 0.5\n", "g.txt:1: '0x1p-1' is not a number"},
        {"0 move 320 240\n",
         "g.txt:1: position 320 is outside -1 to 2 (0 to 1 is across the surface"},
        {"0 move 0.5 -1.01\n", "g.txt:1: position -1.01 is outside -1 to 2"},
        {"0 fade-out now\n", "g.txt:1: 'fade-out' takes no arguments"},
        {"0 reinit\n", "g.txt:1: 'reinit' takes the new size, WIDTHxHEIGHT"},
        {"0 reinit 0x0\n", "g.txt:1: size 0x0 is out of range"},
        {"0 reinit 640:480\n", "g.txt:1: size '640:480' is not WIDTHxHEIGHT"},
        {"5 down 0.5 0.5\n4 up 0.5 0.5\n",
         "g.txt:2: frame 4 comes before frame 5 of an earlier line"},
        {"size 100x100\nsize 200x200\n", "g.txt:2: a second 'size' line"},
        {"0 reset\nsize 100x100\n", "g.txt:2: 'size' must come before the first event"},
        {"size 10x10\n", "g.txt:1: size 10x10 is out of range"},
        {"seed 1\nseed 2\n", "g.txt:2: a second 'seed' line"},
        {"seed -3\n", "g.txt:1: 'seed' takes one whole number from 0 to 4294967295"},
        {"seed 4294967296\n", "g.txt:1: 'seed' takes one whole number"},
        {"fit zoom\n", "g.txt:1: 'fit' takes one of cover, stretch or keep"},
        {"flow picture\n", "g.txt:1: 'flow' takes noise or photo"},
        {"flow photo\nflow noise\n", "g.txt:2: a second 'flow' line"},
        {"bg a.png\nbg b.png\n", "g.txt:2: a second 'bg' line"},
        {"bg my photo.png\n", "g.txt:1: 'bg' takes one file name (in \"quotes\" if it has blanks)"},
        {"mask2\n", "g.txt:1: 'mask2' takes one file name"},
        {"0 reset\nnoise n.png\n", "g.txt:2: 'noise' must come before the first event"},
        {"bg \"open.png\n", "g.txt:1: a quoted word has no closing '\"'"},
        {"bg \"a\\qb.png\"\n", "g.txt:1: a quoted word holds '\\' not followed by"},
        {"bg \"a\\x4\"\n", "g.txt:1: a quoted word holds '\\' not followed by"},
        {"saturation 3.5\n", "g.txt:1: 'saturation': '3.5' is not a saturation from 0 to 3"},
        {"drop-size 1\ndrop-size 2\n", "g.txt:2: a second 'drop-size' line"},
        {"brightness\n", "g.txt:1: 'brightness' takes one number"},
        {"0 reset\nfade-delay 2\n", "g.txt:2: 'fade-delay' must come before the first event"},
        {"5 saturation 4\n", "g.txt:1: 'saturation': '4' is not a saturation from 0 to 3"},
        {"5 drop-size\n", "g.txt:1: 'drop-size' takes one number"},
        {"5 brightness 1 2\n", "g.txt:1: 'brightness' takes one number"},
        {"5 fade-delay soon\n", "g.txt:1: 'fade-delay': 'soon' is not a fade delay in seconds"},
        {"0 tap 0.5 0.5\n",
         "g.txt:1: unknown event 'tap' (events: down, move, up, alt-down, alt-move, alt-up, "
         "hover-enter, hover-move, hover-exit, fade-out, reset, refresh-background, reinit, "
         "context-lost, fade-delay, brightness, saturation, drop-size)"},
    };
    for (const Case& c : cases) {
        // A new script for each row matters here: a header line left over from an earlier row
        // would make the next one a second.
        GestureScript script;
        std::string error;
        EXPECT_FALSE(host::parseGestures(c.text, "g.txt", script, error)) << c.text;
        // A search limited to position 0 finds the text only at the start, so this is a prefix
        // test, and the rest of the message may change freely.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "for:\n" << c.text << "got: " << error;
    }
}

TEST(GestureFormat, FormattedEventsReadBackExactly) {
    GestureScript script;
    GestureEvent e;
    e.frame = 3;
    e.kind = GestureKind::HoverMove;
    // A third has no exact decimal form, so it comes back the same only if enough digits are
    // written; nine significant digits are enough for any float.
    e.x = 1.0f / 3.0f;
    e.y = 0.123456789f;
    script.events.push_back(e);
    GestureEvent r;
    // Shares frame 9 with the event after it, so the round trip also shows that events on one
    // frame are accepted and keep their order.
    r.frame = 9;
    r.kind = GestureKind::Reinit;
    r.width = 333;
    r.height = 222;
    script.events.push_back(r);
    GestureEvent f;
    f.frame = 9;
    f.kind = GestureKind::ContextLost;
    script.events.push_back(f);

    std::string text;
    // The formatter gives a line without its end, so the newline is added here; without it the
    // events would run together.
    for (const GestureEvent& event : script.events) text += host::formatGesture(event) + "\n";
    GestureScript back;
    std::string error;
    ASSERT_TRUE(host::parseGestures(text, "r", back, error)) << error;
    ASSERT_EQ(back.events.size(), 3u);
    EXPECT_EQ(back.events[0].frame, 3);
    EXPECT_EQ(back.events[0].kind, GestureKind::HoverMove);
    // Bit for bit, so that a replay truncates to the same pixels.
    EXPECT_EQ(back.events[0].x, e.x);
    EXPECT_EQ(back.events[0].y, e.y);
    EXPECT_EQ(back.events[1].width, 333);
    EXPECT_EQ(back.events[1].height, 222);
    EXPECT_EQ(back.events[2].kind, GestureKind::ContextLost);
}

TEST(GestureFormat, BrushChangesAreEventsAtTheirFrame) {
    // A header line sets the brush from the start; the same keyword after a
    // frame number changes it there, as a brush key in the window does.
    struct Case {
        // Serves twice: it is parsed, and it is also the exact text the formatter has to give
        // back.
        const char* line;
        long frame;
        // The control's index as the component counts it, which is why drop-size is 5 and not 3.
        int parameter;
        float value;
    };
    // The decimals are floats written with nine digits: 1.9f is 1.89999998 and a third is
    // 0.333333343. Values that need fewer digits, such as 3 and 0, are written without padding.
    const Case cases[] = {
        {"0 fade-delay 3", 0, 0, 3.0f},
        {"7 brightness 1.89999998", 7, 1, 1.9f},
        {"40 saturation 0", 40, 2, 0.0f},
        {"41 drop-size 0.333333343", 41, 5, 1.0f / 3.0f},
    };
    for (const Case& c : cases) {
        GestureScript script;
        std::string error;
        // The header line in front sets saturation to 2, so the row that changes it to 0 at frame
        // 40 shows that the two are kept apart.
        ASSERT_TRUE(host::parseGestures(std::string("saturation 2\n") + c.line + "\n", "b.txt",
                                        script, error))
            << c.line << ": " << error;
        // One event, not two: a brush line without a frame number is not counted among them.
        ASSERT_EQ(script.events.size(), 1u) << c.line;
        const GestureEvent& e = script.events[0];
        EXPECT_EQ(e.kind, GestureKind::Parameter) << c.line;
        EXPECT_EQ(e.frame, c.frame) << c.line;
        EXPECT_EQ(e.parameter, c.parameter) << c.line;
        // Compared exactly, not within a tolerance, since a replay has to give the brush the very
        // same float.
        EXPECT_EQ(e.value, c.value) << c.line;
        EXPECT_EQ(host::formatGesture(e), c.line);
        // The header's control is the start's, untouched by the change.
        EXPECT_EQ(script.brush.value[host::kSaturation], 2.0) << c.line;
    }
}

TEST(GestureFormat, DemonstrationIsAPlayableScript) {
    // Only the events are written out below, so the check is that each of them is a line the
    // parser accepts, positions and frame order included.
    const GestureScript demo = host::demonstrationGestures();
    std::string text;
    for (const GestureEvent& event : demo.events) text += host::formatGesture(event) + "\n";
    GestureScript back;
    std::string error;
    ASSERT_TRUE(host::parseGestures(text, "demo", back, error)) << error;
    ASSERT_EQ(back.events.size(), demo.events.size());

    // Every finger that goes down comes up, the pen stops hovering (else
    // the scene never rests), and there is one fade-out.
    int fingers = 0, fadeOuts = 0;
    // One flag tells whether the pen is over the surface now, the other whether it ever was.
    // Without the second, a demonstration with no pen at all would pass.
    bool hovering = false, hovered = false;
    for (const GestureEvent& event : demo.events) {
        if (event.kind == GestureKind::Down) ++fingers;
        if (event.kind == GestureKind::Up) --fingers;
        // Checked after every event and not only at the end: an up before its down would still add
        // up to zero. The upper limit rules out a second down while a finger is on the surface.
        EXPECT_GE(fingers, 0);
        EXPECT_LE(fingers, 1);
        if (event.kind == GestureKind::HoverEnter) hovering = hovered = true;
        if (event.kind == GestureKind::HoverExit) hovering = false;
        if (event.kind == GestureKind::FadeOut) ++fadeOuts;
    }
    EXPECT_EQ(fingers, 0);
    EXPECT_TRUE(hovered);
    EXPECT_FALSE(hovering);
    EXPECT_EQ(fadeOuts, 1);
}

TEST(GestureFormat, HeaderNamesWhatARecordingWasPaintedWith) {
    // The # after the photograph's name starts a comment, while the one inside the quoted noise
    // name belongs to the name. In the mask name the file itself holds the escapes \x09, \" and
    // \\, since the C++ string doubles each backslash.
    const std::string text =
        "size 640x480\n"
        "seed 4294967295\n"
        "bg /photos/harbour.jpg   # the photograph\n"
        "fit keep\n"
        "flow photo\n"
        "noise \"/my pictures/noise #2.png\"\n"
        "mask3 \"tab\\x09quote\\\"back\\\\slash\"\n"
        "saturation 2.25\n"
        "fade-delay 0.1\n"
        "0 down 0.5 0.5\n";
    GestureScript script;
    std::string error;
    ASSERT_TRUE(host::parseGestures(text, "h.txt", script, error)) << error;
    EXPECT_EQ(script.width, 640);
    EXPECT_TRUE(script.hasSeed);
    EXPECT_EQ(script.seed, 4294967295u);
    EXPECT_EQ(script.pictures.background, "/photos/harbour.jpg");
    // Whether a fit was named is kept apart from the fit itself, so a caller can tell a choice
    // from a default.
    EXPECT_TRUE(script.hasFit);
    EXPECT_EQ(script.pictures.fit, host::BackgroundFit::Keep);
    EXPECT_TRUE(script.pictures.noiseFromPhoto);
    EXPECT_EQ(script.pictures.noise, "/my pictures/noise #2.png");
    // Masks are numbered from 1 in the file and from 0 in the array, so mask3 is entry 2. The
    // three escapes have become a tab, a quote and a backslash.
    EXPECT_EQ(script.pictures.masks[2], "tab\tquote\"back\\slash");
    EXPECT_EQ(script.pictures.tube, "");
    EXPECT_TRUE(script.brush.set[host::kSaturation]);
    EXPECT_EQ(script.brush.value[host::kSaturation], 2.25);
    EXPECT_FALSE(script.brush.set[host::kBrightness]);
    ASSERT_EQ(script.events.size(), 1u);

    // Written out and read again, every name comes back byte for byte,
    // whatever it holds.
    script.pictures.tube = std::string("caf\xc3\xa9 \x1b[2J\x7f.png");
    // A name with nothing special in it, to show below that such names are written without quotes.
    script.pictures.masks[0] = "plain.png";
    const std::string header = host::formatGestureHeader(script);
    EXPECT_NE(header.find("mask1 plain.png\n"), std::string::npos) << header;
    // The name of the tube holds a raw escape byte. It has to be written as an escape sequence, so
    // that no control byte gets into the text.
    EXPECT_EQ(header.find('\x1b'), std::string::npos) << header;
    GestureScript back;
    // The header is parsed by itself: a script with settings and no events is valid.
    ASSERT_TRUE(host::parseGestures(header, "again", back, error)) << error << "\n" << header;
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
    EXPECT_EQ(back.seed, script.seed);
    EXPECT_EQ(back.pictures.fit, host::BackgroundFit::Keep);
    EXPECT_TRUE(back.pictures.noiseFromPhoto);
    EXPECT_TRUE(back.hasFlow);
    EXPECT_EQ(back.pictures.all().size(), 6u);
    // Both lists hand out their names in the same order, so comparing by position also catches a
    // name that came back under the wrong keyword.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(*back.pictures.all()[i], *script.pictures.all()[i]) << i;
    // The brush controls come back as the floats the component was given.
    const auto sent = script.brush.parameters(), again = back.brush.parameters();
    // Only the controls that were set are listed: saturation and fade-delay here, with brightness
    // and the others left out.
    ASSERT_EQ(again.size(), 2u);
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].index, sent[i].index);
        EXPECT_EQ(again[i].value, sent[i].value);
    }
    // The list goes by index, not by the order of the lines: the text sets saturation first, yet
    // fade-delay comes first here.
    EXPECT_EQ(again[0].index, 0);  // fade-delay
    // 0.1 is not exact in binary, and the nearest double differs from the nearest float. The value
    // has to be the float.
    EXPECT_EQ(again[0].value, 0.1f);

    // A file without header lines names nothing.
    GestureScript bare;
    ASSERT_TRUE(host::parseGestures("0 up 0.5 0.5\n", "bare", bare, error)) << error;
    // The flags have to be false when nothing was named, or the header written below would claim
    // choices the file never made.
    EXPECT_FALSE(bare.hasSeed);
    EXPECT_FALSE(bare.hasFit);
    EXPECT_FALSE(bare.pictures.noiseFromPhoto);
    EXPECT_EQ(host::formatGestureHeader(bare), "");
    // The default asked for in so many words comes back in them.
    GestureScript noise;
    ASSERT_TRUE(host::parseGestures("flow noise\n", "noise", noise, error)) << error;
    // Asking for noise leaves noiseFromPhoto false, just as saying nothing does. This flag alone
    // tells the two apart, and it is what makes the line appear when the header is written.
    EXPECT_TRUE(noise.hasFlow);
    EXPECT_FALSE(noise.pictures.noiseFromPhoto);
    EXPECT_EQ(host::formatGestureHeader(noise), "flow noise\n");
}
