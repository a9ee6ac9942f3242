/*
 * Builds a harmonic editor panel around its own table. The panel holds the drawing control scaled
 * by 2, a frame selector for tables with more than one frame, the zoom menu, a scroll bar, a
 * draw-mode selector, the morph and close buttons, and three readouts for the harmonic under the
 * mouse. uiControlChanged forwards each control's change to the drawing control, the scroll range
 * or the command list. syncCommandList keeps the command list pointed at the table and the
 * selected frame after a frame change and after every edit. The readouts and the drawing control
 * are created, and later destroyed under the lock that updateReadouts takes.
 */
#include "editor/HarmonicEditor.h"

#include "editor/EditorSkin.h"

#include <charconv>
#include <cmath>

namespace zarvo
{

namespace
{
std::unique_ptr<juce::Label> makeReadout (juce::Component& parent, int x, const juce::Font& font)
{
    auto label = std::make_unique<juce::Label>();
    // Every readout sits at y 992, 94 wide, and passes clicks through to what lies below.
    label->setBounds (x, 992, 94, 32);
    label->setFont (font);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    label->setInterceptsMouseClicks (false, false);
    parent.addAndMakeVisible (*label);
    return label;
}

void setTextIfChanged (juce::Label& label, const juce::String& text)
{
    // Comparing first skips setText when the text is unchanged.
    if (label.getText() != text)
        label.setText (text, juce::dontSendNotification);
}
} // namespace

HarmonicEditor::HarmonicEditor (int valuesPerFrame, int frameCount, const FilmStrip* backgroundStrip, bool zoomMenuOn)
    : table (valuesPerFrame, frameCount),
      panelFont (EditorSkin::chooseTypeface(), 22.0f, juce::Font::plain),
      commands (std::make_unique<CommandList> (*this))
{
    const bool hasBackground = backgroundStrip != nullptr && backgroundStrip->getFrameHeight() > 0;
    // Without a background strip that has frames, the panel takes a fixed 1375 by 1111.
    setSize (hasBackground ? backgroundStrip->getFrameWidth() : 1375, hasBackground ? backgroundStrip->getFrameHeight() : 1111);

    morphLeftStrip = std::make_unique<FilmStrip> ("morph_btn_left_png", 2);
    morphRightStrip = std::make_unique<FilmStrip> ("morph_btn_right_png", 2);
    drawModeStrip = std::make_unique<FilmStrip> ("btn_morph_draw_selector_png", 4);
    closeStrip = std::make_unique<FilmStrip> ("morph_btn_close_png", 2);

    // Drawn from the strip, so the panel's image is decoded when the panel is first shown.
    background = std::make_unique<ImageControl> (0, 0, backgroundStrip, 0.0f);
    background->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*background);

    closeButton = std::make_unique<UIClickButton> (1270, 41, closeStrip.get(), this);
    morphLeftButton = std::make_unique<UIClickButton> (1098, 41, morphLeftStrip.get(), this);
    morphRightButton = std::make_unique<UIClickButton> (1172, 41, morphRightStrip.get(), this);
    drawModeSelector = std::make_unique<UISelector> (942, 999, drawModeStrip.get(), true, this);
    addAndMakeVisible (*closeButton);
    addAndMakeVisible (*morphLeftButton);
    addAndMakeVisible (*morphRightButton);
    addAndMakeVisible (*drawModeSelector);

    zoomMenu = std::make_unique<MenuLabel>();
    zoomMenu->setBounds (1246, 95, 80, 30);
    zoomMenu->setFont (panelFont);
    zoomMenu->setColour (juce::Label::textColourId, juce::Colours::white);
    if (zoomMenuOn)
    {
        zoomMenu->getMenu().addItem (1, "1X");
        zoomMenu->getMenu().addItem (2, "2X");
        zoomMenu->getMenu().addItem (3, "4X");
        zoomMenu->getMenu().addItem (4, "8X");
        zoomMenu->selectId (1);
    }
    else
    {
        // Without zoom the menu offers one placeholder; zoomForMenuId maps its id to zoom 1.
        zoomMenu->getMenu().addItem (zoomMenuOffId, "---");
        zoomMenu->selectId (zoomMenuOffId);
    }
    zoomMenu->UIControl::addListener (this);
    addAndMakeVisible (*zoomMenu);

    scrollBar = std::make_unique<Temp::ScrollBar>();
    scrollBar->setThumbColours (juce::Colour (255, 255, 255).withAlpha ((juce::uint8) 128), juce::Colour (148, 148, 148));
    scrollBar->addListener (this);
    addAndMakeVisible (*scrollBar);

    // A single-frame table gets no frame selector and a taller drawing control.
    const int controlHeight = frameCount == 1 ? 424 : 385;
    harmonicControl = std::make_unique<HarmonicControl> (*this, table, this, controlHeight);
    // The control is 640 wide in its own coordinates and covers 1280 panel pixels.
    harmonicControl->setTransform (juce::AffineTransform::scale (2.0f));
    addAndMakeVisible (*harmonicControl);

    if (table.getFrameCount() > 1)
    {
        frameSelector = std::make_unique<FrameSelector> (*this, table);
        frameSelector->setSelectedFrame (selectedFrame);
        addAndMakeVisible (*frameSelector);
    }

    harmonicLabel = makeReadout (*this, 42, panelFont);
    levelLabel = makeReadout (*this, 148, panelFont);
    phaseLabel = makeReadout (*this, 254, panelFont);

    updateScrollRange();
    syncCommandList();
}

HarmonicEditor::~HarmonicEditor()
{
    {
        // The readouts and the drawing control are reset under the lock, so updateReadouts finds
        // them either whole or null.
        const juce::ScopedLock scope (lock);
        harmonicLabel.reset();
        levelLabel.reset();
        phaseLabel.reset();
        harmonicControl.reset();
    }
    drawModeSelector.reset();
    closeButton.reset();
    morphRightButton.reset();
    morphLeftButton.reset();
    zoomMenu.reset();
    frameSelector.reset();
    scrollBar.reset();
    background.reset();
    // The command list goes last; it holds this panel as its owner.
    commands.reset();
}

//==============================================================================
void HarmonicEditor::showEditMenu (juce::Component* source)
{
    commands->showEditMenu (source);
}

void HarmonicEditor::syncCommandList()
{
    commands->setTarget (&table, selectedFrame);
}

void HarmonicEditor::repeatLastCommand (bool forward)
{
    if (forward)
        commands->repeatForward();
    else
        commands->repeatBackward();
}

void HarmonicEditor::frameSelected()
{
    // Without a selector the frame is 0, and the drawing control clamps whatever it is given.
    selectedFrame = frameSelector != nullptr ? frameSelector->getSelectedFrame() : 0;
    if (harmonicControl != nullptr)
        harmonicControl->setFrame (selectedFrame);
    syncCommandList();
}

void HarmonicEditor::endEdit()
{
    // After each edit the command list is pointed at the table and the selected frame again.
    syncCommandList();
}

void HarmonicEditor::refresh()
{
    if (harmonicControl != nullptr)
        harmonicControl->repaint();
    if (frameSelector != nullptr)
        frameSelector->repaint();
    updateScrollRange();
}

void HarmonicEditor::updateScrollRange()
{
    if (harmonicControl == nullptr || scrollBar == nullptr)
        return;
    const int values = table.getValuesPerFrame();
    const int w = harmonicControl->getWidth();
    // The step is the linear axis's bar width in control pixels; 65 values at width 640 and zoom 2
    // give 64 harmonics in steps of about 19.7.
    scrollBar->setRange (values - 1, (float) w / (float) values * (float) harmonicControl->getZoom(), w);
}

int HarmonicEditor::zoomForMenuId (int id) noexcept
{
    // Ids 1..4 give zoom 1, 2, 4 and 8; any other id gives 1.
    switch (id)
    {
        case 2: return 2;
        case 3: return 4;
        case 4: return 8;
        default: return 1;
    }
}

//==============================================================================
void HarmonicEditor::uiControlChanged (UIControl* control)
{
    if (control == closeButton.get())
    {
        setVisible (false);
    }
    else if (control == scrollBar.get())
    {
        const float step = scrollBar->getStep();
        // Position divided by bar width is the first harmonic shown: 100 at a step of 19.7 is
        // index 5. A zero step gives 0.
        harmonicControl->setScrollOffset (step > 0.0f ? (int) ((float) scrollBar->getPosition() / step) : 0);
    }
    else if (control == drawModeSelector.get())
    {
        harmonicControl->setEditFilter (drawModeSelector->getValue());
    }
    else if (control == zoomMenu.get())
    {
        harmonicControl->setZoom (zoomForMenuId (zoomMenu->getSelectedId()));
        // The bar width depends on the zoom, so the scroll range is rebuilt after a zoom change.
        updateScrollRange();
    }
    else if (control == harmonicControl.get())
    {
        // A stroke ended: the thumbnails follow it.
        if (frameSelector != nullptr)
            frameSelector->repaint();
    }
    else if (control == morphLeftButton.get())
    {
        // The left morph button repeats the last transform backwards, and the right one forwards.
        repeatLastCommand (false);
    }
    else if (control == morphRightButton.get())
    {
        repeatLastCommand (true);
    }
}

juce::String HarmonicEditor::formatLevel (float decibels)
{
    // The negated test sends NaN to "-inf" too, along with anything below -100 dB, such as the
    // control's -400.
    if (! (decibels >= -100.0f))
        return "-inf";
    char text[48];
    // Fixed notation with one decimal, so -6.0206 becomes "-6.0dB".
    const auto result = std::to_chars (text, text + sizeof (text), (double) decibels, std::chars_format::fixed, 1);
    if (result.ec != std::errc())
        return "-inf";
    return juce::String (text, (size_t) (result.ptr - text)) + "dB";
}

void HarmonicEditor::updateReadouts()
{
    const juce::ScopedLock scope (lock);
    if (harmonicLabel == nullptr || levelLabel == nullptr || phaseLabel == nullptr || harmonicControl == nullptr)
        return;

    // Harmonic indices start at 0, while the readout starts at 1.
    setTextIfChanged (*harmonicLabel, juce::String (harmonicControl->getHarmonicUnderMouse() + 1));
    setTextIfChanged (*levelLabel, formatLevel (harmonicControl->getLevelDbUnderMouse()));
    setTextIfChanged (*phaseLabel, juce::String (harmonicControl->getPhaseDegreesUnderMouse()));
}

void HarmonicEditor::paint (juce::Graphics& g)
{
    // This colour shows wherever the background image does not cover the panel.
    g.fillAll (juce::Colour (74, 69, 64));
}

} // namespace zarvo
