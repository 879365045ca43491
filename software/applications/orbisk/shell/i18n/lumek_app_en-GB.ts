<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>AboutDocuments</name>
    <message>
        <source>What&apos;s new in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Release notes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AboutHelper</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AboutHelperActions</name>
    <message>
        <source>Read the release notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What&apos;s new in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View licences</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AboutPage</name>
    <message>
        <source>Copyright © %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (Revision %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Built on %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AbstractHelperProgressPage</name>
    <message>
        <source>Starting discovery...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AbstractPropertyModel</name>
    <message>
        <source>Fit to background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resize the canvas to fit background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle grid lines on the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fix the alternate IP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use Alternate IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Refresh Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Subnet Mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Art-Net Broadcast Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set ArtPoll Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set ArtSync Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set KiNET Sync Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change controller...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a different %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Beacon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identify associated device by flashing the status LEDs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload current programming to the controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload firmware...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload controller firmware to match current software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure controller...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View and manage controller settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View log...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View recent controller activity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View web interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access the controller&apos;s web pages for troubleshooting and status information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Remote Site...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Security is enabled: log in to access restricted functions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End secure access for this session</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure inputs...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose between analog, digital and contact closure for %1 inputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch User...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no project on %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running a different project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running a different project (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running an older version of this project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running a newer version of this project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running this project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align center (horizontally)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align center (vertically)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with this horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align with this vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distribute horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distribute vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reflect horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reflect vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove from canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected fixtures from the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit fixture order...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply an order to fixtures for playback of effects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unpatch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected fixtures from the patch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Best fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset to default grid, fitting the fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set media name</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n tag(s)</source>
        <translation>
            <numerusform>%n tag</numerusform>
            <numerusform>%n tags</numerusform>
        </translation>
    </message>
    <message>
        <source>There are no tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n scene(s) tagged</source>
        <translation>
            <numerusform>%n scene tagged</numerusform>
            <numerusform>%n scenes tagged</numerusform>
        </translation>
    </message>
    <message>
        <source>No scenes are tagged</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n event(s)</source>
        <translation>
            <numerusform>%n event</numerusform>
            <numerusform>%n events</numerusform>
        </translation>
    </message>
    <message>
        <source>There are no events</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n interaction(s)</source>
        <translation>
            <numerusform>%n interaction</numerusform>
            <numerusform>%n interactions</numerusform>
        </translation>
    </message>
    <message>
        <source>There are no interactions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the selected scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crop to content</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set timeline duration to last placed preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable space edits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Allow modifications to the geometry of spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit interface...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure the selected station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change station...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload station firmware to match current software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure station...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View and manage station settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview interface</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a preview of the station&apos;s interface in a new window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Default Skin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set &apos;Wake on Proximity&apos; On Touch Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Touch Station Access Code Required</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Touch Station Access Code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable page option</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable page option</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AcidSymmetryPresetTemplate</name>
    <message>
        <source>Acid Symmetry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActivateScenePainter</name>
    <message>
        <source>Select a scene type.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ActivateSpacePainter</name>
    <message>
        <source>Click Space.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddAndRemoveFixtureModelsCommand</name>
    <message>
        <source>Configure Fixture Library</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddDirectConnectAddressCommand</name>
    <message>
        <source>Add Direct Connect Address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddDiscoveredKinetOutputsPage</name>
    <message numerus="yes">
        <source>%n power supply(s) discovered.</source>
        <translation>
            <numerusform>%n power supply discovered.</numerusform>
            <numerusform>%n power supplies discovered.</numerusform>
        </translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No power supplies discovered on network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some of the power supplies report no ports.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only power supplies with at least one port can be added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some of the power supply IP addresses are in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only power supplies with unique IP addresses will be added to the project.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddEvent</name>
    <message>
        <source>Click Add.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddFixture</name>
    <message>
        <source>Click on the canvas to add a fixture.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddFixtureSuggestion</name>
    <message>
        <source>Add a fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixtures form the core of your project, providing channel information and more.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddFixtureWalkthrough</name>
    <message>
        <source>Add a fixture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddScene</name>
    <message>
        <source>Click on the canvas to add a scene.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddSceneSuggestion</name>
    <message>
        <source>Add a scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scenes allow you to create static or dynamic effects for your fixtures.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddSceneWalkthrough</name>
    <message>
        <source>Add a scene</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddSpace</name>
    <message>
        <source>Click and drag to add a rectangular space.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddSpaceSuggestion</name>
    <message>
        <source>Add a space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logically group fixtures by their hierarchical location.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddSpaceWalkthrough</name>
    <message>
        <source>Add a space</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddTagSet</name>
    <message>
        <source>Click Add.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddTagSuggestion</name>
    <message>
        <source>Add a tag set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags allow you to set what the controller is doing at any given time.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddTagWalkthrough</name>
    <message>
        <source>Add a tag set</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddToCloudSiteDeviceNamePage</name>
    <message>
        <source>Set the device name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is the device&apos;s name?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddToCloudSiteHelper</name>
    <message>
        <source>%1 was added to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to add %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add to Remote Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your credentials to add %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddToCloudSiteHelperEngine</name>
    <message>
        <source>Adding %1 to %2...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creating device %1 in %2...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to provision device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sending device key to %1...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AddToCloudSiteStartPage</name>
    <message>
        <source>%1 is ready to be added to a Remote Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be added to a Remote Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An %1 has not been assigned to the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has already been added to a Remote Site.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is on the wrong network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running a different firmware version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not connected to a Remote Site.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AllowManualOverridesComponent</name>
    <message>
        <source>Allow manual override of the active tag from control panels?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AllowScheduleEditsComponent</name>
    <message>
        <source>Allow tag changes to be scheduled?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AmorphousPresetTemplate</name>
    <message>
        <source>Amorphous</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnnouncementDatabase</name>
    <message>
        <source>Notifications (New)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AnnualEventTagWidget</name>
    <message>
        <source>Set when this season starts each year</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ArchiveObjectModel</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ArrayCreationToolPropertyModel</name>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture Shape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Global Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spacing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X Spacing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y Spacing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Radius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture Array</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AssignDaliBallastTypesPage</name>
    <message>
        <source>Assign types to the DALI ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unassigned and clashing ballasts will not be patched.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AssignStationHelperPage</name>
    <message>
        <source>Online touch stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No touch stations online</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AstroOrActualTimeComponent</name>
    <message>
        <source>Offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>min</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 starts at</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AstroTimeEdit</name>
    <message>
        <source>Offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> min</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AuroraPresetTemplate</name>
    <message>
        <source>Aurora</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AuthenticateUserHelper</name>
    <message>
        <source>Log In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Authenticate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter your credentials to access restricted functions.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AutoAssignDaliBallastTypesPage</name>
    <message>
        <source>There is only one available DALI ballast type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to assign %1 to all of the discovered ballasts?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign %1 to all discovered ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All non-clashing discovered ballasts will be added to the patch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customise the type assignment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can also optionally leave some discovered ballasts unpatched.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackgroundElementModel</name>
    <message>
        <source>Add a background...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import background images for the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit background...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure background images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace the selected image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected image from background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove background from canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Raise the selected image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower the selected image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring to top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bring the selected images to the top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send to bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send the selected images to the bottom</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackgroundElementPropertyModel</name>
    <message>
        <source>Reset to image size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BarcodePresetTemplate</name>
    <message>
        <source>Barcode</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BenthorelPresetTemplate</name>
    <message>
        <source>Benthorel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BestFitFailedPage</name>
    <message>
        <source>Failed to address the devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It was not possible to address the discovered devices within the available space.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These devices did not answer at their new address and will not be patched: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BlinkWarningQuestionComponent</name>
    <message>
        <source>Blink warning before going unoccupied?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BrimstonePresetTemplate</name>
    <message>
        <source>Brimstone</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Browser</name>
    <message>
        <source>Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View and manage fixtures in the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View and manage stations in the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View and manage scenes in the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View and manage spaces in the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View and manage media in the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no media</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CalendarPage</name>
    <message>
        <source>Schedule helper</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is marked as an exception for this event. Please edit the recurrence exceptions for this event series and then try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You cannot modify an event instance to begin on an exception date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit event recurrence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure the selected event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Month</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChasePresetTemplate</name>
    <message>
        <source>Chase</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChooseCityHelperPage</name>
    <message>
        <source>Choose a city</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloneFixturePainterPolicy</name>
    <message>
        <source>CloneFixturePainterPolicy</source>
        <comment>Cloning %1</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CloneFixturePainterPolicy</source>
        <comment>Click in %1 to create a clone. Press Escape to finish.</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloudConnectionConfigurator</name>
    <message>
        <source>The list of Remote Sites could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to a Remote Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Portal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect from Remote Site</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloudConnectionHelperModule</name>
    <message>
        <source>Getting sites...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloudLoginPage</name>
    <message>
        <source>Login to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 requires two-factor authentication.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This account requires two factor authentication. Please set this up on the Remote Site then try to login again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloudTwoFactorAuthenticationWidget</name>
    <message>
        <source>Enter a 6-digit code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I can&apos;t enter a code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you have lost access to the device you use to generate one-time passwords, you should contact the Portal administrator to recover your account.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloudUploadManager</name>
    <message>
        <source>Controller is not present on Remote Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insufficient permissions to upload project</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CloudUploadSettingsPage</name>
    <message>
        <source>Upload the project to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to immediately transfer the project to the Orbisk Control after upload?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColdWaterPresetTemplate</name>
    <message>
        <source>Cold Water</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourButton</name>
    <message>
        <source>rgb(%1,%2,%3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourPaletteEditorWidget</name>
    <message>
        <source>rgb(%1,%2,%3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourPicker</name>
    <message>
        <source>R</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>H</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>S</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>T</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HSI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RGB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CMY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save to palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit palette</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>R</source>
        <comment>Red abbreviation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C</source>
        <comment>Cyan abbreviation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>G</source>
        <comment>Green abbreviation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>M</source>
        <comment>Magenta abbreviation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>B</source>
        <comment>Blue abbreviation</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y</source>
        <comment>Yellow abbreviation</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourSamplePresetTemplate</name>
    <message>
        <source>Colour Sample</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourSequenceChasePresetTemplate</name>
    <message>
        <source>Colour Sequence Chase</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourSequenceHaloPresetTemplate</name>
    <message>
        <source>Colour Sequence Halo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourSequencePresetTemplate</name>
    <message>
        <source>Colour Sequence</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourSequenceWipePresetTemplate</name>
    <message>
        <source>Colour Sequence Wipe</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ColourStormPresetTemplate</name>
    <message>
        <source>Colour Storm</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CommittableState</name>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit the array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard the array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Painting fixture array...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the fixture order changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard the fixture order changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard the changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the scene edits</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard the scene edits</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureCanvasHelper</name>
    <message>
        <source>Configure Canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureCanvasPropertyWidget</name>
    <message>
        <source>Background images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is the spacing between the grid lines?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to display grid lines?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What size is the canvas?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What units are you working in?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureCloudConnectionPage</name>
    <message>
        <source>Configure Remote Site connection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureCloudHelper</name>
    <message>
        <source>Configure Remote Site connection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureControllerAdvancedPage</name>
    <message>
        <source>Advanced settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to enable the watchdog on the %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The hardware watchdog will reset the %1 automatically in case of a software crash as a result of either a bug or a random electromagnetic event such as a power brown-out or spike, nearby lightning strike or static discharge.
You are advised to only disable the watchdog to troubleshoot a problem.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the log level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>For the best performance, set the log level to Normal once commissioning is complete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureControllerClockPage</name>
    <message>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clock settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the time and date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure SNTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureControllerGpioHelper</name>
    <message>
        <source>Configure %1 inputs</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureControllerHelper</name>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialising security...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to configure the %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuring network...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for %1 to reboot...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close without waiting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting the clock...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureControllerMenuPage</name>
    <message numerus="yes">
        <source>%n user account(s)</source>
        <translation>
            <numerusform>%n user account</numerusform>
            <numerusform>%n user accounts</numerusform>
        </translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following options are disabled because %1 is on a different network. Try changing the network settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following options are disabled because %1 is running a different firmware version. Try reloading the firmware.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No user accounts. Security is disabled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Users</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Storage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureControllerSntpPage</name>
    <message>
        <source>Configure SNTP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to enable SNTP on the %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the address of the server</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is the refresh interval?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureControllerStartPage</name>
    <message>
        <source>The %1 cannot be configured.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An %1 has not been assigned to the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuration is not supported via cloud.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not online.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureControllerStoragePage</name>
    <message>
        <source>The storage media is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The storage media is read-only.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The storage media is corrupt.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The internal storage is corrupted. Try formatting it to resolve the issue.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The storage capacity is %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure that you want to format the internal storage?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All data will be lost and the %1 will reboot.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format storage</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The storage couldn&apos;t be formatted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The request could not be sent: %1 is not connected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Storage settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Formatting the internal storage of %1 will erase all project data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureDeviceNetworkPage</name>
    <message>
        <source>The IP address is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is a loopback address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The subnet mask is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is a local address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The IP address is a broadcast address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The default gateway address is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is on a different network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS server 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DNS server 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The settings are not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureGpioInputWidget</name>
    <message>
        <source>Analog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digital</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact Closure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>High</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureGpioInputsPage</name>
    <message>
        <source>Configure the inputs of the %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureNodeChecklistPage</name>
    <message>
        <source>The security needs initialising.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The security has been initialised.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The network settings need configuring.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The network settings have been configured.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware needs updating.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware has been updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 needs configuring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following tasks need to be completed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The security settings on %1 need to be initialised before it can be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not on the same network as %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not running the same firmware version as %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is offline.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureOpenPeriodPage</name>
    <message>
        <source>Create open period helper page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create open period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit open period</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureOpenPeriodWidget</name>
    <message>
        <source>Opens</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closes on same day</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureSimpleEthernetApiPage</name>
    <message>
        <source>Configure the Ethernet API</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable the Ethernet API?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Note that the Ethernet API is not secured and should only be used on networks with other security measures.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP port to listen on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send feedback data?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address to send feedback to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UDP port to send feedback to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureStationHelper</name>
    <message>
        <source>Configure %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuring network...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureTagPage</name>
    <message>
        <source>Create tag helper page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a %1 tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure the %1 tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create tag for %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure %1 in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete scheduled events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This tag has scheduled events. Setting it as the default tag will delete these events. Are you sure?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Events</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureTagSet</name>
    <message>
        <source>Configure the tag set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press %1 to save the changes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureTagSetPage</name>
    <message>
        <source>Configure the %1 tag set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfigureTagsHelper</name>
    <message>
        <source>Configure Tag Sets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure tag sets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The tags couldn&apos;t be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The maximum number of %n set(s) of tags have already been created.</source>
        <translation>
            <numerusform>The maximum number of %n set of tags have already been created.</numerusform>
            <numerusform>The maximum number of %n sets of tags have already been created.</numerusform>
        </translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough capcity to add new open period</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The maximum number of %n scheduled event(s) have already been created.</source>
        <translation>
            <numerusform>The maximum number of %n scheduled event have already been created.</numerusform>
            <numerusform>The maximum number of %n scheduled events have already been created.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ConfirmDaliPatchOverwritePage</name>
    <message>
        <source>There is existing DALI patch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which of the patch do you want to keep?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard all patch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep non-clashing patch</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfirmPatchPage</name>
    <message>
        <source>Patch the fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following fixtures will be patched on %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConfirmReaddressPage</name>
    <message>
        <source>Readdress devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following devices need to be readdressed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Readdress</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Content Target name</name>
    <message>
        <source>Primary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target 3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target 4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target 5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target 6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target 7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Target 8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Content Targets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControllerLogViewerHelper</name>
    <message>
        <source>Are you sure you want to clear the log on %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This action cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log Viewer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to clear the log.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControllerLogViewerHelperModel</name>
    <message>
        <source>Clear log...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Permanently delete log history</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControllerLogViewerPage</name>
    <message>
        <source>Receiving log from %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1&apos;s log is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1&apos;s log</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ControllerLogViewerStartPage</name>
    <message>
        <source>The log cannot be viewed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An %1 has not been assigned to the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Viewing the log is not supported via cloud.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is on the wrong network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running a different firmware version.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateAndPatchFixturesCommand</name>
    <message>
        <source>Patch Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateArtNetUniverseHelperPage</name>
    <message>
        <source>Add Art-Net Outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Universes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Net</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub-Net</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Universe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All universes in sub-net</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All of the specified outputs already exist.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateFixtureArrayCommand</name>
    <message>
        <source>Create Fixture Array</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (Legacy)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateFixtureCommand</name>
    <message>
        <source>New Fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (Legacy)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateFixtureInstanceCommand</name>
    <message>
        <source>New Fixture Instance</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateSacnUniverseHelperPage</name>
    <message>
        <source>Add sACN Outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Universes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All of the specified outputs already exist.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CreateSpaceCommand</name>
    <message>
        <source>A space cannot be created here.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The maximum allowed depth of the space hierarchy is %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CurtainsInTheBreezePresetTemplate</name>
    <message>
        <source>Curtains In The Breeze</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CustomTagWidget</name>
    <message>
        <source>Set as default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is the default tag</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DaliBallastAddressPage</name>
    <message>
        <source>The current address is %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Readdress the DALI ballast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is the new address?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A clash is already detected at the new address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A ballast is already at the new address. The addresses of the two ballasts will be swapped.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is a communication problem with the %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DaliBallastTypeMappingModel</name>
    <message>
        <source>Clash</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DaliController</name>
    <message>
        <source>Find Addressed Ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address Ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Readdress All Ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolve Clash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identify Emergency Ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discover Groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finding addressed ballasts...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addressing ballasts...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Readdressing all ballasts...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Querying group membership...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolving clash...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to programme ballast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeout during discovery process</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuring ballasts...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeout during configure process</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DaliDiscoveryDeviceInterface</name>
    <message>
        <source>Searching on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n ballast(s) discovered.</source>
        <translation>
            <numerusform>%n ballast discovered.</numerusform>
            <numerusform>%n ballasts discovered.</numerusform>
        </translation>
    </message>
    <message>
        <source>No ballasts discovered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Addressing ballasts on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Readdressing ballasts on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolving clash at address %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DaliDiscoveryHelper</name>
    <message>
        <source>Discover DALI Ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to perform discovery.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No discovered ballasts were assigned a type. This will clear the DALI patch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear patch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No discovered ballasts were assigned a type. No change will be made to the patch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to address the ballasts?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will assign an address to all ballasts that don&apos;t have one.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to readdress all ballasts?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will remove the addresses from all of the discovered ballasts and assign each one a new address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Readdress all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to resolve the clash?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>One of the ballasts at address %1 will be assigned a random available address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolve clash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to commit?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DaliDiscoveryHelperEngine</name>
    <message>
        <source>Unassigned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Readdress all ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight all ballasts</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DaliDiscoveryStartPage</name>
    <message>
        <source>DALI discovery is ready to start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DALI discovery cannot be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DALI discovery is not supported via cloud.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DateMoveActions</name>
    <message>
        <source>Today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to today</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to next day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to previous day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to next week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to previous week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to next month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to previous month</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DayOrNightTagsWidget</name>
    <message>
        <source>The schedule will be automatically created based on these rules:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Night-time start must be later than Daytime start</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DaysOfWeekTagWidget</name>
    <message>
        <source>On which days of the week is this tag active?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not set</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteBackgroundElementCommand</name>
    <message>
        <source>Delete Background</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteEventWidget</name>
    <message>
        <source>Delete all events in this series</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete this event only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete this and all future events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot delete schedule generated from tag rules</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteFixtureInstanceCommand</name>
    <message>
        <source>Delete Fixture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteMediaClipsCommand</name>
    <message>
        <source>Delete Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is in use and cannot be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All of the selected media is in use and cannot be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some of the selected media is in use and cannot be deleted.
Do you want to delete the unused media?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete unused media</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteRecurringEventPage</name>
    <message>
        <source>Delete all events in this series</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete this event only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete this and all future events</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteTagSetCommand</name>
    <message>
        <source>Delete Tags</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DescriptionComponent</name>
    <message>
        <source>Description</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter description</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeviceItemDelegate</name>
    <message>
        <source>Unassigned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offline</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiscoveredControllerHelperPage</name>
    <message>
        <source>Can&apos;t see your %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Remote Site connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect to a Remote Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1s connected to a Remote Site require you to log in before they can be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online %1s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No %1s online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Touch stations can be added to the project later.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiscoveredDaliBallastsPage</name>
    <message>
        <source>No ballasts discovered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click a ballast to change its address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ballasts discovered on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign addresses to ballasts without one</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign new addresses to all ballasts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart discovery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is offline</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiscoveredDeviceHelperPage</name>
    <message>
        <source>Find %1 using IP address or hostname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If your %1 is not discovered on the local network but you know its IP address or hostname</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>device</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiscoveredKinetPowerSupplies</name>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiscoveryStartPage</name>
    <message>
        <source>Discover</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An %1 has not been assigned to the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The security settings of %1 need to be initialised before it can be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is on the wrong network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running a different firmware version.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is currently performing a file transfer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Discover to start.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadProjectControllerItemDelegate</name>
    <message>
        <source>%1 is not on the local network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 requires a firmware reload</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No project loaded</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadProjectControllerPage</name>
    <message>
        <source>Select an %1 to download the project from</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>No %1(s) online.</source>
        <translation>
            <numerusform>No %1 online.</numerusform>
            <numerusform>No %1s online.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DownloadProjectFailedPage</name>
    <message>
        <source>The download didn&apos;t start. Check that %1 is online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 took too long to respond.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error writing the project to disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection to %1 encountered an error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unknown error occurred at %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unknown error occurred.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadProjectHelper</name>
    <message>
        <source>Download Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to download the project.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadProjectHelperModel</name>
    <message>
        <source>Downloading the project from %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Received %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadProjectSavePathPage</name>
    <message>
        <source>Confirm overwrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists. Do you want to overwrite it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a location to save the project to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project files (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DownloadProjectSucceededPage</name>
    <message>
        <source>The project was saved to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The download succeeded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the project</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DragFixture</name>
    <message numerus="yes">
        <source>Click and drag the fixture(s) you want to patch.</source>
        <translation>
            <numerusform>Click and drag the fixture you want to patch.</numerusform>
            <numerusform>Click and drag the fixtures you want to patch.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DreamingCityPresetTemplate</name>
    <message>
        <source>Dreaming City</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DropFixturesOnPatch</name>
    <message numerus="yes">
        <source>Drop the fixture(s) at the desired address.</source>
        <translation>
            <numerusform>Drop the fixture at the desired address.</numerusform>
            <numerusform>Drop the fixtures at the desired address.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DstTransitionRule</name>
    <message>
        <source>First %1 on or after %2 %3 at %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last %1 of %2 at %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Local Standard Time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DurationEdit</name>
    <message>
        <source> days</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EdgeHandle</name>
    <message>
        <source>Move Space Edge</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditEndTimeWidget</name>
    <message numerus="yes">
        <source>This/these event(s) will end when the active tag for this behaviour is next scheduled to change, or when the behaviour&apos;s timeout is reached</source>
        <translation>
            <numerusform>This event will end when the active tag for this behaviour is next scheduled to change, or when the behaviour&apos;s timeout is reached</numerusform>
            <numerusform>These events will end when the active tag for this behaviour is next scheduled to change, or when the behaviour&apos;s timeout is reached</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>This/these event(s) will end when the active scene for this space is next scheduled to change</source>
        <translation>
            <numerusform>This event will end when the active scene for this space is next scheduled to change</numerusform>
            <numerusform>These events will end when the active scene for this space is next scheduled to change</numerusform>
        </translation>
    </message>
    <message>
        <source>Set when the event ends</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Astronomical event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The event&apos;s end must be later than its start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditEventTimePage</name>
    <message>
        <source>Set the event&apos;s time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to start of event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Go to end of event</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditEventWidget</name>
    <message>
        <source>Edit all events in this series</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit this event only</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditGuestUserPage</name>
    <message>
        <source>Edit guest user permissions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Guest permissions are granted to unauthenticated users of the web interface.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditRecurrencesWidget</name>
    <message>
        <source>Set when the event will recur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This event will recur daily forever.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This event will recur yearly forever.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When should the recurrence end?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number of times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recur forever</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This event will recur forever.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exceptions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot add an exception to this series</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditStartTimeWidget</name>
    <message>
        <source>Set when the event starts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This event has been generated from the tag settings. It will always be present on the schedule.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the start date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An event instance cannot begin on a recurrence exception for the event series.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the start time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the time of day at which tags should change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Astronomical event</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EditUserPage</name>
    <message>
        <source>Edit %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user couldn&apos;t be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user couldn&apos;t be saved.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The controller did not accept the change.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign permissions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Admin</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Element shape name</name>
    <message>
        <source>Square</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Round</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EnableComponent</name>
    <message>
        <source>Enable tag set?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EnableLiveOutputHelper</name>
    <message>
        <source>Live Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to enable the live output.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live output is unavailable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live output is not supported via cloud.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live output is now available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Finish to enable live output.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EnablePatchHighlightHelper</name>
    <message>
        <source>Highlight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to enable the highlighting.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight is unavailable.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight is not supported via cloud.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight is now available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Finish to enable highlight.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EnteringEmergencyFadeTimeComponent</name>
    <message>
        <source>Fade time when entering emergency</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EscapeVelocityPresetTemplate</name>
    <message>
        <source>Escape Velocity</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EventFilterWidget</name>
    <message>
        <source>Tag events</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scene events</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EventSummaryModel</name>
    <message>
        <source>When the active tag is next scheduled to change</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExceptionDateRangeListEdit</name>
    <message>
        <source>Add a new exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Range of dates on which this event shall not begin:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExistingPatchPage</name>
    <message>
        <source>There is existing patch on %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which of the patch do you want to keep?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep all patch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep non-RDM patch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard all patch</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ExitingEmergencyFadeTimeComponent</name>
    <message>
        <source>Fade time when exiting emergency</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FadeTimeComponent</name>
    <message>
        <source>Fade time for lighting changes when the active tag changes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FeatureControl</name>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FilePathWidget</name>
    <message>
        <source>Browse...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a folder...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FileUtils</name>
    <message>
        <source>No error occurred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred when reading from the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred when writing to the file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A fatal error occurred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out of resources</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The operation was aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A timeout occurred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unspecified error occurred</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be renamed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The position in the file could not be changed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be resized</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be accessed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be copied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FindDevicePage</name>
    <message>
        <source>Find a device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit direct connection addresses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 will continue to look for devices at these addresses while the project is open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add an address at which %1 should look for devices.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FinishFixturePainter</name>
    <message>
        <source>Click to finish.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FinishSpacePainter</name>
    <message>
        <source>Click to finish.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureArray</name>
    <message>
        <source>Rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal snake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertical snake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal parallel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertical parallel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Anticlockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top left corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom left corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top right corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom right corner</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureContextMenu</name>
    <message>
        <source>Change space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Align</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureModelHelper</name>
    <message>
        <source>Configure the fixture library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureModelHelperOnlinePage</name>
    <message>
        <source>Download fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Download %n fixture(s)</source>
        <translation>
            <numerusform>Download %n fixture</numerusform>
            <numerusform>Download %n fixtures</numerusform>
        </translation>
    </message>
    <message>
        <source>Select fixture types to download</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureModelHelperSearchPage</name>
    <message>
        <source>Enter manufacturer or type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureModelHelperStartPage</name>
    <message>
        <source>Select the fixture types you are using</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a generic type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intensity-dimmable luminaires and colour-changing LEDs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search for a specific type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose from the local library</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search online</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Can&apos;t find the type you need? Try online...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deselect all unused types</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No unused types</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n unused type(s): %1</source>
        <translation>
            <numerusform>%n unused type: %1</numerusform>
            <numerusform>%n unused types: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>Deselect all types</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureOrderEditorContextWidget</name>
    <message>
        <source>Topology tools...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatically create the fixture order based on their position on the canvas</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureOrderShortcutWidget</name>
    <message>
        <source>Set the fixture order based on their positions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the start corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the first number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit the fixture order</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FixtureOrderWidget</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Order number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FlickerPresetTemplate</name>
    <message>
        <source>Flicker</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FluctuationPresetTemplate</name>
    <message>
        <source>Fluctuation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FractionInputDialog</name>
    <message>
        <source>Enter a level</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FractionPairTransformWidget</name>
    <message>
        <source>When the input is off, what level should be set?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When the input is on, what level should be set?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set level</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FractionRaiseLowerTransformWidget</name>
    <message>
        <source>What is the step size? A negative step will decrease the value.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FrameCaches</name>
    <message>
        <source>Saving matrix effects...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to remove old cached data</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FromBrowserFixturePainterPolicy</name>
    <message>
        <source>FromBrowserFixturePainterPolicy</source>
        <comment>Patching fixtures</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FromBrowserFixturePainterPolicy</source>
        <comment>Drop on the patch to set their addresses. Press Escape to cancel.</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GradientPresetTemplate</name>
    <message>
        <source>Gradient</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuiFeatures</name>
    <message>
        <source>Pathport</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch fixtures to Pathport nodes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Art-Net</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch fixtures to Art-Net nodes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KiNET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch fixtures to KiNET power supplies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sACN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch fixtures to Streaming ACN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEM DMX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch fixtures to a TEM&apos;s serial port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DALI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure DALI interfaces and ballasts, program and recall scenes, receive DALI triggers, and schedule ballast tests</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create scenes and control their playback from triggers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Touch devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable interface editor and triggers for touch devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Digital/Analog IO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive digital and analog triggers, and send digital actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure a controller&apos;s multi-protocol serial port, and send and receive serial messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MIDI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send and receive MIDI messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timecode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use timecode to control playback time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use audio to control playback time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ethernet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send and receive Ethernet messages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DMX in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive DMX triggers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure %1 button station triggers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure remote device triggers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trigger variables</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use values captured by triggers in actions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lua script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create custom scripts for complex behaviours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create custom presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>eDMX pass-through</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Receive eDMX and send it out of the DMX port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DMX proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the second DMX port of an %1 to send DMX for a %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ETC Unison Paradigm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Communicate with ETC Unison Paradigm systems</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DVI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch a pixel matrix to DVI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable Composition editor and triggers for %1 controllers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IO modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use IO Modules in Trigger for plugin integration with third-party devices and Internet services</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IO module creator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create custom IO modules</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live video</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the video input on the %1, %2 or %3 controllers to playback live video on lighting fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install replications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create multiple identical installations of the same project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trigger controller edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify which controller a trigger, condition or action will use</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeline audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable audio playback on timelines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layouts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tridonic custom DALI commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled light and motion sensor commands</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Additional %1 targets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program up to 8 clips simultaneously on a single timeline on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WVK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable configuration and patching of WVK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Site integration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable communicating with a Remote Site Portal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>60Hz Refresh (beta)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable configuration of stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable programming of scene changes via tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scheduling</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable scheduling of active tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dynamic scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create dynamic scenes for displaying effects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeline scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create scenes which can display a range of effects according to a timeline</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuiFeaturesWidget</name>
    <message>
        <source>Enable the project features that you need.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enabled features are always available.
Disabled features are never available.
Features set to Auto will be made available as they are needed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hover over the feature name for a description of the feature.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Active</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GuiTourWalkthrough</name>
    <message>
        <source>Tour the UI</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HaloPresetTemplate</name>
    <message>
        <source>Halo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpArticlePage</name>
    <message>
        <source>The help page %1 could not be found.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpCenter</name>
    <message>
        <source>Help Center</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpCenterActions</name>
    <message>
        <source>Browse the documentation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Walkthroughs</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelpCenterHomePage</name>
    <message>
        <source>Can&apos;t find what you are looking for? Contact us.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelperLaunchActions</name>
    <message>
        <source>Configure...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify canvas properties and settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure fixture library...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add or remove fixture types used in the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Interactions...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage controller responses to inputs and messages with other hardware and systems</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select which lighting protocols to output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Simple Ethernet API...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Tags...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add and modify tags to initiate lighting changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Project Properties...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Schedule...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the project schedule in a calendar view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Location...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the installation location used to calculate local time, sunrise and sunset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag Scenes...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Apply tags to scenes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelperListPage</name>
    <message>
        <source>Inbox</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelperLoginWidget</name>
    <message>
        <source>Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelperMenuPage</name>
    <message>
        <source>There are new releases of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following versions are available:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelperPage</name>
    <message>
        <source>Configure the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>5 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>15 minutes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 hour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto-fill backgrounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename project pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When displayed on the touch station, these pages will be titled with your custom names.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What do you want to call the %1 page?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is available to download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Release notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Brightness: %n%</source>
        <translation>
            <numerusform>Brightness: %n%</numerusform>
            <numerusform>Brightness: %n%</numerusform>
        </translation>
    </message>
    <message>
        <source>Event summary</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HelperWidget</name>
    <message>
        <source>Discard all changes made?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notifications</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Walkthroughs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure the Ethernet API</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Project Features</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create new schedule event</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HighlightBrowser</name>
    <message>
        <source>Browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A list view of the items in a project.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HighlightCanvas</name>
    <message>
        <source>Canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Most items in a project are present on the canvas, the overview of a project.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HighlightProperties</name>
    <message>
        <source>Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adjust settings and perform actions for the selected item.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HighlightSimulation</name>
    <message>
        <source>Simulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulate your project.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HighlightTools</name>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch fixtures, adjust control parameters and associate networked devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Walkthroughs and help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access help, suggestions and walkthroughs. Try clicking a suggestion to get started.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ImportMediaClipCommand</name>
    <message>
        <source>Import Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) could not be opened as media.</source>
        <translation>
            <numerusform>%n file could not be opened as media.</numerusform>
            <numerusform>%n files could not be opened as media.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>IncorrectClockPage</name>
    <message>
        <source>The clock on %1 looks incorrect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If the clock is not correct, some features may not work.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the clock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload the project anyway</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>InitialiseFixtureArrayCommand</name>
    <message>
        <source>Initialise array tool</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntegrationBindingEditor</name>
    <message>
        <source>The maximum number of interactions have already been created.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntegrationBindingSummaryPage</name>
    <message>
        <source>Create an interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select an input...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select an output...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the properties for %1 to %2...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It is not possible to connect %1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntegrationBindingWaypointWidget</name>
    <message>
        <source>Input</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Output</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntegrationBindingsListPage</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify the selected interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interactions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no interactions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete %1 interactions?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete the interaction between %1 and %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete an interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete interactions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntegrationPropertyPage</name>
    <message>
        <source>Select an output type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select an input type</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntegrationPropertyProviderPage</name>
    <message>
        <source>Select a space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a tag set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select an input port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select an output port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select an output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select an input</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntegrationTransformCardButton</name>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit interaction properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete interaction properties</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IntegrationTransformPage</name>
    <message>
        <source>Select an option</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IoMNetSocketBase</name>
    <message>
        <source>%1 error handler</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 state changed handler</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IoMRuntimeManager</name>
    <message>
        <source>Empty broadcast event received</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IoMScriptLoader</name>
    <message>
        <source>File could not be found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File must lie inside the module folder</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>IoMSerialIODevice</name>
    <message>
        <source>Serial: Unsupported open mode</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KeepPerfectClashesPage</name>
    <message>
        <source>Keep perfect clashes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A perfect clash is when multiple devices of the same type are found at the same address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KinetOutputsPage</name>
    <message>
        <source>%1 Outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no %1 outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete an output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete %1 power supplies?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KinetPowerSupplyModel</name>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP Address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LandingWidget</name>
    <message>
        <source> (Revision %1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LicenceDocument</name>
    <message>
        <source>Licences</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LiveOutputManager</name>
    <message>
        <source>Live Output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Playback simulation on connected fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Identify fixtures by setting selected channels to full</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocationPropertiesHelperPage</name>
    <message>
        <source>Configure the project&apos;s location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocationPropertyWidget</name>
    <message>
        <source>Set the latitude e.g. 51%1 30%2 29.2%3 N or 51.508113</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the longitude e.g. 0%1 04%2 33.4%3 W or -0.075951</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the time zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daylight saving start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daylight saving end</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LocationSummaryGenerator</name>
    <message>
        <source>The location is not set</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Lumek</name>
    <message>
        <source>Hold Ctrl to create a copy</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LumekApp</name>
    <message>
        <source>Enable developer mode.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable flavour &lt;flavour&gt;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;path&gt; to theme override RCC file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project file to open.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Project as New...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a project to open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project %2 was saved in a newer version of %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error detected while validating the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred while opening the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing previous project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a disk location for this file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error when saving the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project is modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project is modified. Do you want to save changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project, %1, is already open. Do you want to lose any changes and revert to the saved version?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project %1 was last saved in an old software version (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a file to save the project to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project files</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LumekAppEngine</name>
    <message>
        <source>Waiting for background tasks to finish...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LumekCloudFacade</name>
    <message>
        <source>Remote Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure remote site...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage connection to Tirnel Cloud or other remote portals</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LumekOperations</name>
    <message>
        <source>There is insufficient capacity to create these outputs.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>You can only create %n more eDMX output(s) in this project.</source>
        <translation>
            <numerusform>You can only create %n more eDMX output in this project.</numerusform>
            <numerusform>You can only create %n more eDMX outputs in this project.</numerusform>
        </translation>
    </message>
    <message>
        <source>You have already added the maximum allowed number (%1) of eDMX outputs in this project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is insufficient capacity to add this patch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding this patch will exceed the maximum of %1 patched channels.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LumekOverlayDialog</name>
    <message>
        <source>This is a non-blocking overlay dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press any button.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Accept</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reject</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LumekPlanView</name>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in on the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out of the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom to fit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit canvas to available space</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LumekProjectInitialiser</name>
    <message>
        <source>Some background images could not be found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project was created without these images: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LumekTimelineElEditor</name>
    <message>
        <source>Snap to presets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap to existing presets on the timeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected presets from the timeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset this preset to default settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Randomise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate random settings for this preset</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MagmaFlowPresetTemplate</name>
    <message>
        <source>Magma Flow</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MediaClipPropertiesWidget</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Frame rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bit rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Meta data</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MovePatchToFixtureCommand</name>
    <message>
        <source>Patch Fixture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NameComponent</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NebulaPresetTemplate</name>
    <message>
        <source>Nebula</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NeoPresetTemplate</name>
    <message>
        <source>Neo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NewProjectBehaviourPage</name>
    <message>
        <source>Select initial tag set behaviours</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag sets can be customised within the project.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NewProjectHelper</name>
    <message>
        <source>Create Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Behaviour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the project profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the fixtures you are using</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set up the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decide what influences changes in lighting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set where the project is located</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the output device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A project cannot be created with the selected fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Creating this project would exceed the maximum supported number of functions.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit fixture selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deselect all fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip this</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NodeLoginPage</name>
    <message>
        <source>Security is enabled on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log In</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NumberInputDialog</name>
    <message>
        <source>Enter a number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ObjectViewWidget</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OccupancyTimeoutComponent</name>
    <message>
        <source>Switch to unoccupied after how many minutes of inactivity?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mins</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OffsetFixtureInstanceAngleCommand</name>
    <message>
        <source>Set Fixture Angle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OnlineFixtureLibrary</name>
    <message>
        <source>Downloading %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OnlineFixtureLibraryModel</name>
    <message>
        <source>Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local*</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Local</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OnlineNotificationMonitor</name>
    <message>
        <source>New Release Available...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View software release notes and receive important updates</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpenConfigureTagsHelper</name>
    <message>
        <source>Click Configure Tags.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpenSceneTaggingHelper</name>
    <message>
        <source>Click Tag Scenes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpenScheduleHelper</name>
    <message>
        <source>Click Configure Schedule.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OpeningTimesTagsWidget</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new open period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify the selected open period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected open periods</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure your default opening times here:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OscillatePresetTemplate</name>
    <message>
        <source>Oscillate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>OutbreakPresetTemplate</name>
    <message>
        <source>Outbreak</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PageModelCoordinator</name>
    <message>
        <source>Error updating touch station pages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PainterWidget</name>
    <message>
        <source>Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add fixtures to the canvas or project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add stations to the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add scenes to the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Define spaces on the canvas</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import media to use as a preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordEditWidget</name>
    <message>
        <source>Enter a new password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm the new password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The password doesn&apos;t meet the minimum requirements.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The passwords do not match.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PasswordWidget</name>
    <message>
        <source>Hide password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PatchFixtureSuggestion</name>
    <message>
        <source>Patch a fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patching a fixture tells %1 how to talk to the physical light. Dragging fixtures to the patch will address them in selection order.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PatchFixtureWalkthrough</name>
    <message>
        <source>Patch a fixture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PatchFixturesCommand</name>
    <message>
        <source>Patch Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PatchUsageWidget</name>
    <message numerus="yes">
        <source>Used %1 of %n channel(s) (%2%)</source>
        <translation>
            <numerusform>Used %1 of %n channel (%2%)</numerusform>
            <numerusform>Used %1 of %n channels (%2%)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Used %n channel(s)</source>
        <translation>
            <numerusform>Used %n channel</numerusform>
            <numerusform>Used %n channels</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PatchView</name>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected all of the patch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unpatch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unpatch the selected fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type: </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PatchWidget</name>
    <message>
        <source>Discover...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discover fixtures using RDM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discover fixtures using DALI discovery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An %1 has not been assigned to the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Discovery requires an %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PersistentRecentFiles</name>
    <message>
        <source>%1%2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanItemVisibilityMasks</name>
    <message>
        <source>Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spaces</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanTransformController</name>
    <message>
        <source>Zoom In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Actual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scroll Drag</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlanView</name>
    <message>
        <source>Zoom To Fit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PlasmaWebPresetTemplate</name>
    <message>
        <source>Plasma Web</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the property editor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap to grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle item snapping to grid </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferencesHelper</name>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferencesPage</name>
    <message>
        <source>Preferences</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreferencesPropertyWidget</name>
    <message>
        <source>Theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default fade time for scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to be notified about beta releases?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dark</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrepareControllerHelperModule</name>
    <message>
        <source>The selected %1 needs configuring.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project cannot be created with this %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to configure the %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to reload the firmware.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initialising security...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuring network...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This might take a little while.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for %1 to reboot...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The upload timed out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was a remote error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware reload failed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresetTemplateLibraryWidget::Popup</name>
    <message numerus="yes">
        <source>%n result(s)</source>
        <translation>
            <numerusform>%n result</numerusform>
            <numerusform>%n results</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n preset(s) hidden</source>
        <translation>
            <numerusform>%n preset hidden</numerusform>
            <numerusform>%n presets hidden</numerusform>
        </translation>
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Return to preset selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter presets by effect style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear all filters</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresetTemplates</name>
    <message>
        <source>Media</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uniform</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noisy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Abstract</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Organic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Water</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Geometric</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tunable White</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Linear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Basic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Halo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotatable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wipe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Static</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wave</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperature</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Density</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fade fraction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Loop time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reflect horizontally</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reflect vertically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotation direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strength</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Style</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Brimstone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lava</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flames</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forwards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backwards</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bounce</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nebula</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cosmos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SolarSystem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ramp</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Anticlockwise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PresetTemplates::AbstractEditor</name>
    <message>
        <source>Reset to defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Randomise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset this preset to defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate random settings for this preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Randomise preset parameters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset preset to defaults</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectLocaleEditPage</name>
    <message>
        <source>Set Locale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date and time formats</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date and time formats affect all connected touch stations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the date format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use 12 hour clock?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectProfilePropertiesPage</name>
    <message>
        <source>Describe the project</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectProfilePropertiesWidget</name>
    <message>
        <source>What is the project called?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Who is the author?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add any notes here</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectProperties</name>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Millimeters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centimeters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Meters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inches</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectPropertiesHelper</name>
    <message>
        <source>Set Project Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectPropertiesMenuPage</name>
    <message>
        <source>Edit the project properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profile</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project name, author and notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Time and date settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectReplication</name>
    <message>
        <source>Default</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replication</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProjectWindow</name>
    <message>
        <source>Spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QAbstractListModel</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QAbstractProxyModel</name>
    <message>
        <source>All</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QIdentityProxyModel</name>
    <message>
        <source>Default (%1)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QLabel</name>
    <message>
        <source>Nothing is selected</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Create Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Background Image Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Background Image Z Order</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Controller Serial Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Controller Input Ports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set VLAN Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set DMX Mirrored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure Simple Ethernet API</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit Discovered Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change Fixture Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Combine Fixture Instances</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reassign Fixture Instance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Interaction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Interactions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Layout Background Colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Layout Grid Colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Layout Grid Spacing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Layout Grid Subdivisions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Layout Grid Visibility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new layout dimensions are too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The maximum layout dimensions are %1 x %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete open period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set open period start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set open period end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shift open period</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit Features</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark Suggestion As Done</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Suggestion Ignored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Scene Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Scene Fade Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toggle scene tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add schedule exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove schedule exception</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Event instance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event instance start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event instance end</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove scheduled event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete event instance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event daily recurrence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event weekly recurrence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event monthly recurrence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event annual recurrence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event not to recur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete this and all future event instances</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event start date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event start time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event start astronomical time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event end type to auto</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event end date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event end time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event end date and time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event end astronomical time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event end date and astronomical time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event duration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event recurrence end type to forever</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event recurrence end date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set event number of occurrences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Space Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Space Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Station Position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set station serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign touch station skins to tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reorder Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set tag set update time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set annual event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set actual time of tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set astronomical offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set astronomical time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Tag Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Timeline Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Power Supply Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Universe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Universe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create KiNET power supply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add KiNET power supply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete KiNET power supplies</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address must have a non-zero host ID.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The address %1 is already used by another power supply in the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project is locked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This project is open in another instance of %1. Do you want to break the lock?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only break the lock if you are sure that the project is not in use. Otherwise, this could lead to corruption of the project if another application is editing it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Break Lock</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsupported fixture types</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This project contains fixture types that have changed during beta testing and may now not work correctly.
Please contact support if you need to continue using this project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving archive...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving resources...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving matrix effects...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving manifest...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Units</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Fixture Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Scene Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Space Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unnamed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activated by the position of the sun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activated at fixed or astronomical times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activated on different days of the week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activated during specific periods of the day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activated in an emergency situation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activated in different periods of the year</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activated by turning the dial on %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activated by the user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left to Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left to Right Raster Upward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left to Right Raster Downward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left to Right Snake Upward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left to Right Snake Downward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right to Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right to Left Raster Upward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right to Left Raster Downward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right to Left Snake Upward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Right to Left Snake Downward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top to Bottom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top to Bottom Raster Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top to Bottom Raster Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top to Bottom Snake Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top to Bottom Snake Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom to Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom to Top Raster Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom to Top Raster Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom to Top Snake Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bottom to Top Snake Right</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select none</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deselect all fixtures in the space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select all fixtures in the space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select odd</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select only fixtures with an odd order number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select even</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select only fixtures with an even order number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select random</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Randomly select half the fixtures in the space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invert the current fixture selection within the space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select and modify new preset to place on the timeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset this preset to default settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Randomise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate random settings for this preset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compilation of module main script for IO module %1 failed [%2].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compilation of main script for IO module %1 failed [%2].</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compilation of instance main script for IO module %1 failed [%2].</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>the fixture(s)</source>
        <translation>
            <numerusform>the fixture</numerusform>
            <numerusform>the fixtures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the fixture element(s)</source>
        <translation>
            <numerusform>the fixture element</numerusform>
            <numerusform>the fixture elements</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the fixture instance(s)</source>
        <translation>
            <numerusform>the fixture instance</numerusform>
            <numerusform>the fixture instances</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the scene(s)</source>
        <translation>
            <numerusform>the scene</numerusform>
            <numerusform>the scenes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the function(s)</source>
        <translation>
            <numerusform>the function</numerusform>
            <numerusform>the functions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the custom preset(s)</source>
        <translation>
            <numerusform>the custom preset</numerusform>
            <numerusform>the custom presets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the font(s)</source>
        <translation>
            <numerusform>the font</numerusform>
            <numerusform>the fonts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the interface(s)</source>
        <translation>
            <numerusform>the interface</numerusform>
            <numerusform>the interfaces</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the timeline(s)</source>
        <translation>
            <numerusform>the timeline</numerusform>
            <numerusform>the timelines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the trigger(s)</source>
        <translation>
            <numerusform>the trigger</numerusform>
            <numerusform>the triggers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the remote devices(s)</source>
        <translation>
            <numerusform>the remote device</numerusform>
            <numerusform>the remote devices</numerusform>
        </translation>
    </message>
    <message>
        <source>the power supplies.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>the layout(s)</source>
        <translation>
            <numerusform>the layout</numerusform>
            <numerusform>the layouts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the page(s)</source>
        <translation>
            <numerusform>the page</numerusform>
            <numerusform>the pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the control(s)</source>
        <translation>
            <numerusform>the control</numerusform>
            <numerusform>the controls</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the theme(s)</source>
        <translation>
            <numerusform>the theme</numerusform>
            <numerusform>the themes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the folder(s)</source>
        <translation>
            <numerusform>the folder</numerusform>
            <numerusform>the folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the universes(s)</source>
        <translation>
            <numerusform>the universe</numerusform>
            <numerusform>the universes</numerusform>
        </translation>
    </message>
    <message>
        <source>the fixture personalities.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>the composition(s)</source>
        <translation>
            <numerusform>the composition</numerusform>
            <numerusform>the compositions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the IO module(s)</source>
        <translation>
            <numerusform>the IO module</numerusform>
            <numerusform>the IO modules</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the instance(s)</source>
        <translation>
            <numerusform>the instance</numerusform>
            <numerusform>the instances</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the space(s)</source>
        <translation>
            <numerusform>the space</numerusform>
            <numerusform>the spaces</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the tag set(s)</source>
        <translation>
            <numerusform>the tag set</numerusform>
            <numerusform>the tag sets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the tag(s)</source>
        <translation>
            <numerusform>the tag</numerusform>
            <numerusform>the tags</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>the object(s)</source>
        <translation>
            <numerusform>the object</numerusform>
            <numerusform>the objects</numerusform>
        </translation>
    </message>
    <message>
        <source>There is insufficient capacity to create these frame arrays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>You can only create %n more frame array(s) in this project.</source>
        <translation>
            <numerusform>You can only create %n more frame array in this project.</numerusform>
            <numerusform>You can only create %n more frame arrays in this project.</numerusform>
        </translation>
    </message>
    <message>
        <source>There is insufficient capacity to create these groups.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding these fixtures requires new default groups to be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>You can only create %n more group(s) in this project.</source>
        <translation>
            <numerusform>You can only create %n more group in this project.</numerusform>
            <numerusform>You can only create %n more groups in this project.</numerusform>
        </translation>
    </message>
    <message>
        <source>There is insufficient capacity to create %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (Legacy)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is insufficient capacity to add this media.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>You can only add %n more piece(s) of media in this project.</source>
        <translation>
            <numerusform>You can only add %n more piece of media in this project.</numerusform>
            <numerusform>You can only add %n more pieces of media in this project.</numerusform>
        </translation>
    </message>
    <message>
        <source>The limit has been reached.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The media file could not be added.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 cannot be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Timeline Element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Timeline Element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Protocols</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trigger</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Editors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Timeline Element</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Timeline Element End Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Timeline Element Start Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Timeline Element Fade Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Timeline Element Release Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Critical</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Terse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extended</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verbose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Debug</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Occupancy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day or night</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>24-hour rhythm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type of day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emergency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Season</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daylight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotary dial</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scene recall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intensity master</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intensity override</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour temperature override</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour override</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View and activate tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View the schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control fixtures in spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Introduction page</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>fixture(s)</source>
        <translation>
            <numerusform>fixture</numerusform>
            <numerusform>fixtures</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>fixture element(s)</source>
        <translation>
            <numerusform>fixture element</numerusform>
            <numerusform>fixture elements</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>fixture instance(s)</source>
        <translation>
            <numerusform>fixture instance</numerusform>
            <numerusform>fixture instances</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>scene(s)</source>
        <translation>
            <numerusform>scene</numerusform>
            <numerusform>scenes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>function(s)</source>
        <translation>
            <numerusform>function</numerusform>
            <numerusform>functions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>custom preset(s)</source>
        <translation>
            <numerusform>custom preset</numerusform>
            <numerusform>custom presets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>font(s)</source>
        <translation>
            <numerusform>font</numerusform>
            <numerusform>fonts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>interface(s)</source>
        <translation>
            <numerusform>interface</numerusform>
            <numerusform>interfaces</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>timeline(s)</source>
        <translation>
            <numerusform>timeline</numerusform>
            <numerusform>timelines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>trigger(s)</source>
        <translation>
            <numerusform>trigger</numerusform>
            <numerusform>triggers</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>remote device(s)</source>
        <translation>
            <numerusform>remote device</numerusform>
            <numerusform>remote devices</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>power supply(s)</source>
        <translation>
            <numerusform>power supply</numerusform>
            <numerusform>power supplies</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>layout(s)</source>
        <translation>
            <numerusform>layout</numerusform>
            <numerusform>layouts</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>page(s)</source>
        <translation>
            <numerusform>page</numerusform>
            <numerusform>pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>control(s)</source>
        <translation>
            <numerusform>control</numerusform>
            <numerusform>controls</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>theme(s)</source>
        <translation>
            <numerusform>theme</numerusform>
            <numerusform>themes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>folder(s)</source>
        <translation>
            <numerusform>folder</numerusform>
            <numerusform>folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>universe(s)</source>
        <translation>
            <numerusform>universe</numerusform>
            <numerusform>universes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>fixture personality(s)</source>
        <translation>
            <numerusform>fixture personality</numerusform>
            <numerusform>fixture personalities</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>composition(s)</source>
        <translation>
            <numerusform>composition</numerusform>
            <numerusform>compositions</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>IO module(s)</source>
        <translation>
            <numerusform>IO module</numerusform>
            <numerusform>IO modules</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>instance(s)</source>
        <translation>
            <numerusform>instance</numerusform>
            <numerusform>instances</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>space(s)</source>
        <translation>
            <numerusform>space</numerusform>
            <numerusform>spaces</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>tag set(s)</source>
        <translation>
            <numerusform>tag set</numerusform>
            <numerusform>tag sets</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>tag(s)</source>
        <translation>
            <numerusform>tag</numerusform>
            <numerusform>tags</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>object(s)</source>
        <translation>
            <numerusform>object</numerusform>
            <numerusform>objects</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>You can only create %1 more %2 in this project.</source>
        <translation>
            <numerusform>You can only create %1 more %2 in this project.</numerusform>
            <numerusform>You can only create %1 more %2 in this project.</numerusform>
        </translation>
    </message>
    <message>
        <source>You cannot create any more %1 in this project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Controllers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DALI</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Group %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scene %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Interface %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeline %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Any %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>any %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Layout %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trigger Script %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Composition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adjustment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Static %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dynamic %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trigger %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <comment>Patch point name</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adjustments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Simulation Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audio</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Net %2 Sub-Net %3 Universe %4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No power supply assigned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (port %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No remote device assigned</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2 port %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 universe %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pixel Matrix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Groups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Pixel Matrices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Media files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunrise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixed time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Civil dawn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Civil dusk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nautical dawn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nautical dusk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error parsing file header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unrecognised file format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File format is too new</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Elements nested too deeply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unexpected tag: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 command</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to remove %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to overwrite it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unknown error occurred when editing via:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>January</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>February</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>March</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>April</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>May</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>June</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>July</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>August</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>September</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>October</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>November</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>December</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Friday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sun</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Thu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fri</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image could not be read.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no such file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image is too large.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images of up to %1 x %2 pixels can be placed; %3 is %4 x %5.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>None</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Millimeters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Centimeters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Meters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Admin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No permissions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patches removed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some channels of this project were patched to more than one fixture, or beyond the end of their universe. These fixtures lost that patch: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QSortFilterProxyModel</name>
    <message>
        <source>Unknown type (Manufacturer 0x%1 Model 0x%2 Personality 0x%3)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QState</name>
    <message>
        <source>Finish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit painter mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End project simulation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>Grid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Angle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X spacing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y spacing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Topology</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start corner</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Direction</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fixture count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Radius</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The fixture library is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Order number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Maximum intensity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dimmer curve</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Placement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dimming</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Static Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dynamic Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fade time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Visible</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recordable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Normal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fast</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This page shows the state of the scenes in the space and allows them to be activated manually.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This page allows the light level in a space to be mastered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This page allows the light level in a space to be overridden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This page allows the white balance in a space to be overridden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This page allows the colour in a space to be overridden.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Intensity Master</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Off Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include Child Spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Always Show Master</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No tags have been added to the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select tags when scenes should be active</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RadarPresetTemplate</name>
    <message>
        <source>Radar</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RadioactiveDecayPresetTemplate</name>
    <message>
        <source>Radioactive Decay</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RainbowChasePresetTemplate</name>
    <message>
        <source>Rainbow Chase</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RainbowHaloPresetTemplate</name>
    <message>
        <source>Rainbow Halo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RainbowPresetTemplate</name>
    <message>
        <source>Rainbow</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RainbowWipePresetTemplate</name>
    <message>
        <source>Rainbow Wipe</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RaindropsPresetTemplate</name>
    <message>
        <source>Raindrops</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RaiseControlTab</name>
    <message>
        <source>Click Control.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RdmController</name>
    <message>
        <source>Discover</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RdmDeviceModel</name>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manufacturer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Personality</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Footprint</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown (id: 0x%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown (id: 0x%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sub devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Proxied</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RdmDiscoveredDevicesPage</name>
    <message numerus="yes">
        <source>%n device(s) discovered.</source>
        <translation>
            <numerusform>%n device discovered.</numerusform>
            <numerusform>%n devices discovered.</numerusform>
        </translation>
    </message>
    <message>
        <source>Devices discovered on %1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No devices discovered.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart discovery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is offline</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RdmDiscoveryHelper</name>
    <message>
        <source>Discover Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to perform discovery.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is insufficient capacity to add this patch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding this patch will exceed the maximum of %1 patched channels.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some of the discovered devices have an unknown type.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you continue, those devices might be readdressed but they will not be patched.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RdmDiscoveryHelperModel</name>
    <message>
        <source>Discover</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RdmDiscoveryStartPage</name>
    <message>
        <source>RDM discovery is ready to start.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RDM discovery cannot be started.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RDM discovery is not supported via cloud.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RdmFixtureTypesPage</name>
    <message>
        <source>Identify the fixture types</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Some of the discovered devices are not in the library.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All of the discovered devices have been matched to the library.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RdmSelectFixtureTypePage</name>
    <message>
        <source>Select a type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose the type that best fits the device.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RebuildProgressWidget</name>
    <message>
        <source>Rebuilding programming...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 task remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 tasks remaining</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecentFilesItemDelegate</name>
    <message>
        <source>Last modified</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecentFilesModel</name>
    <message>
        <source>Browse for an existing file...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RecurrenceEdit</name>
    <message>
        <source>Every</source>
        <comment>Every %1 days</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>days</source>
        <comment>Every %1 days</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every week on:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weeks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Day</source>
        <comment>Day %1 of every month</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>of every month</source>
        <comment>Day %1 of every month</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReleaseNotesAnnouncement</name>
    <message>
        <source>Release notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>See the changelog for %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReloadControllerFirmwareFinishPage</name>
    <message>
        <source>Upload Succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>However, the firmware versions don&apos;t match.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReloadControllerFirmwareHelper</name>
    <message>
        <source>Reload Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to reload the firmware.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for %1 to reboot...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This might take a little while. You can press Finish if you don&apos;t want to wait.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReloadControllerFirmwareStartPage</name>
    <message>
        <source>Reload Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware is ready to be reloaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware cannot be reloaded.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An %1 has not been assigned to the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware reload is not supported via cloud.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The security settings of %1 need to be initialised before it can be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is on the wrong network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is currently performing a file transfer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Reload Firmware to reload the firmware on %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware file is not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is running version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reloading firmware will install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is the correct firmware version.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReloadFirmwarePage</name>
    <message>
        <source>The firmware file was not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try reinstalling %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploading firmware to %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% complete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReloadRemoteDeviceFirmwareHelper</name>
    <message>
        <source>Reload Firmware</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReloadRemoteDeviceFirmwareStartPage</name>
    <message>
        <source>Reload Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A device has not been selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device is not online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device is on the wrong network.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device is currently performing a file transfer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Reload Firmware to reload the firmware on %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The firmware file is not found.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RemoveDirectConnectAddressCommand</name>
    <message>
        <source>Remove Direct Connect Address</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResetAllLightingLevelsComponent</name>
    <message>
        <source>Reset all lighting levels when the active tag changes?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResetFixtureSamplerGeometryCommand</name>
    <message>
        <source>Reset Fixture Sampler Geometry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RevolutionPresetTemplate</name>
    <message>
        <source>Revolution</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Scene::Type</name>
    <message>
        <source>Static</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dynamic</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneAdvanceTransformWidget</name>
    <message>
        <source>All scenes in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All scenes in %1 except Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In what order should the scenes be activated?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sequential</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Random</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which scenes should be activated?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unused scenes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneButton</name>
    <message>
        <source>Playing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overridden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneContextMenu</name>
    <message>
        <source>Activate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneEditor</name>
    <message>
        <source>Modify Scene</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneEqualityTransformWidget</name>
    <message>
        <source>Which scene do you want to match?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneLookupTransformWidget</name>
    <message>
        <source>Associate project scenes by dragging onto numbered list.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneNumberItemDelegate</name>
    <message>
        <source>Unassigned</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneNumberTransformWidget</name>
    <message>
        <source>Assign a number to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign a number to the selected scenes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign a number to a project scene.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify the DALI scene number associated with the selected %1 scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove DALI scene assignment from selected %1 scenes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScenePainter</name>
    <message>
        <source>Click on the canvas to create a scene. Ctrl+click to create multiple scenes. Press Escape to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Adding %1 scenes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScenePairTransformWidget</name>
    <message>
        <source>When the input is off, which scene should be activated?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When the input is on, which scene should be activated?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activate scene</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScenePropertiesWidget</name>
    <message>
        <source>Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Placement</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Properties</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneTaggingHelper</name>
    <message>
        <source>Tag Scenes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SceneTransitionPropertyWidget</name>
    <message>
        <source>Fade</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScheduleEventSuggestion</name>
    <message>
        <source>Schedule an event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the calendar to schedule scene and tag activations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use the calendar to schedule scene activations.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScheduleEventWalkthrough</name>
    <message>
        <source>Schedule an event</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScheduleHelper</name>
    <message>
        <source>Configure Schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure schedule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Event</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SchedulePage</name>
    <message>
        <source>Day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Week</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ScheduleViewItem</name>
    <message>
        <source>All day</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>From %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Until %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Scheduling</name>
    <message>
        <source>Daily</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monthly (by day)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Monthly (by date)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yearly</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Second</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Third</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fourth</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Last</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nautical dawn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Civil dawn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunrise</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sunset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Civil dusk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nautical dusk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Task</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recurrence</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Scheduling::CalendarNavigationBar</name>
    <message>
        <source>Next month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Previous month</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Scheduling::EventSummaryModel</name>
    <message>
        <source>Data unavailable</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activate %1 in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>At %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1, %n minute(s) after %2</source>
        <translation>
            <numerusform>%1, %n minute after %2</numerusform>
            <numerusform>%1, %n minutes after %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) after %1</source>
        <translation>
            <numerusform>%n minute after %1</numerusform>
            <numerusform>%n minutes after %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1, %n minute(s) before %2</source>
        <translation>
            <numerusform>%1, %n minute before %2</numerusform>
            <numerusform>%1, %n minutes before %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s) before %1</source>
        <translation>
            <numerusform>%n minute before %1</numerusform>
            <numerusform>%n minutes before %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n hour(s)</source>
        <translation>
            <numerusform>%n hour</numerusform>
            <numerusform>%n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
    <message>
        <source>After %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n recurrence(s)</source>
        <translation>
            <numerusform>%n recurrence</numerusform>
            <numerusform>%n recurrences</numerusform>
        </translation>
    </message>
    <message>
        <source>No recurrence</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Every %n day(s) until %1</source>
        <translation>
            <numerusform>Every %n day until %1</numerusform>
            <numerusform>Every %n days until %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Every %n day(s), stopping after %1</source>
        <translation>
            <numerusform>Every %n day, stopping after %1</numerusform>
            <numerusform>Every %n days, stopping after %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Every %n day(s)</source>
        <translation>
            <numerusform>Every %n day</numerusform>
            <numerusform>Every %n days</numerusform>
        </translation>
    </message>
    <message>
        <source>Every %1 until %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every %1, stopping after %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On the %1 %2 of every month until %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On the %1 %2 of every month, stopping after %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On the %1 %2 of every month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On day %1 of every month until %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On day %1 of every month, stopping after %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On day %1 of every month</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every year until %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every year, stopping after %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Every year</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Search</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SeasonTagsWidget</name>
    <message>
        <source>A schedule will be automatically created based on these rules:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SecurityInitialisationPage</name>
    <message>
        <source>%1 is uninitialised.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to enable security on %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The security settings need to be initialised before it can be used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectBehaviour</name>
    <message>
        <source>Select a behaviour for the tag set.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are some predefined behaviours that determine which tag is active.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectBehaviourPage</name>
    <message>
        <source>Select a behaviour for the tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Already added to the project</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectCloudPortalPage</name>
    <message>
        <source>Select a Portal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the domain name of the Portal</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectCloudSitePage</name>
    <message>
        <source>Select a Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Site</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectDefaultPageWidget</name>
    <message>
        <source>Theme&apos;s default page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is the default page?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectEventObjectPage</name>
    <message>
        <source>What do you want to schedule?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No schedulable tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Tag or Scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a tag set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a space</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectFixtureType</name>
    <message>
        <source>Select a fixture type.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectPagesForSpacePage</name>
    <message>
        <source>Configure pages for spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The enabled pages will be displayed on this station for the selected pages.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectProjectPagesPage</name>
    <message>
        <source>Select which project pages are shown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project pages allow wider aspects of the system to be controlled.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rename pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign custom names to the project pages</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectProtocolHelperPage</name>
    <message numerus="yes">
        <source>%n universe(s)</source>
        <translation>
            <numerusform>%n universe</numerusform>
            <numerusform>%n universes</numerusform>
        </translation>
    </message>
    <message>
        <source>Select a protocol</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectScene</name>
    <message>
        <source>Select a scene.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectSkinForTagPage</name>
    <message>
        <source>Select a skin for %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectTagsetPage</name>
    <message>
        <source>Which tags will select the active skin?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectThemePage</name>
    <message>
        <source>Select a theme</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The theme defines the overall layout of the station.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SelectionContextWidget</name>
    <message>
        <source>Home</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Programming suggestions, walkthroughs and online help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Patch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map fixtures on your canvas to physical fixtures</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tools to manage how your lighting is activated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Manage the lighting control hardware</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetCloudConnectionCommand</name>
    <message>
        <source>Configure Remote Site connection</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetDefaultSkinPage</name>
    <message>
        <source>Select your default skin</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureArrayPropertyCommand</name>
    <message>
        <source>Set array property: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set array property values</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureInstanceAngleCommand</name>
    <message>
        <source>Set Fixture Angle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureInstanceLocationCommand</name>
    <message>
        <source>Move Fixture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureInstanceSizeCommand</name>
    <message>
        <source>Set Fixture Position</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureMaximumIntensity</name>
    <message>
        <source>Set Maximum Intensity For Fixture</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureSamplerAngleCommand</name>
    <message>
        <source>Set Fixture Sampler Angle</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureSamplerColumnCountCommand</name>
    <message>
        <source>Set Fixture Sampler Column Count</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureSamplerPositionCommand</name>
    <message>
        <source>Set Fixture Sampler Position</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureSamplerRectCommand</name>
    <message>
        <source>Set Fixture Sampler Size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetFixtureSamplerRowCountCommand</name>
    <message>
        <source>Set Fixture Sampler Row Count</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetImageClipRectHelperPage</name>
    <message>
        <source>Crop the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drag the handles to crop any part of the image that is not needed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Top</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom actual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom to fit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetImageScaleHelperPage</name>
    <message>
        <source>Set the image scale</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw a line on the image and set its real world length to set the scale.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>px</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom actual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom to fit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetLayoutHeightCommand</name>
    <message>
        <source>Set Layout Height</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetLayoutSizeCommand</name>
    <message>
        <source>Set Layout Size</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetLayoutToBackgroundSizeCommand</name>
    <message>
        <source>Set Layout Size To Background Image</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetLayoutWidthCommand</name>
    <message>
        <source>Set Layout Width</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetLocationHelper</name>
    <message>
        <source>Set the location of the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetLocationHelperMenuPage</name>
    <message>
        <source>Select a location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The location is used to calculate sunrise, sunset and daylight savings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a city</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter a custom location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit location</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetNodeClockPage</name>
    <message>
        <source>Set the time from the system clock: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the time and date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the clock manually</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter the date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetSceneTags</name>
    <message>
        <source>Select a tag for the scene.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetSkinMainPage</name>
    <message>
        <source>Assign skins to tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When a tag is active, the station will use the assigned skin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlink skins from tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a skin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The skin defines a particular appearance for the theme.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link skins to tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select a different default skin</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SetTagSetEnabledCommand</name>
    <message>
        <source>Enable Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable Tags</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Station address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Address is valid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each part is a number from 0 to 255</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShimmerPresetTemplate</name>
    <message>
        <source>Shimmer</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShowFixtureLibrary</name>
    <message>
        <source>Click Fixtures.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShowMoreComboBoxPopup</name>
    <message>
        <source>More...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShowPainterWidget</name>
    <message>
        <source>Click to open the library.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShowSceneLibrary</name>
    <message>
        <source>Click Scenes.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ShowTheWayPresetTemplate</name>
    <message>
        <source>Show The Way</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimulatedAbsoluteTime</name>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the simulated date and time to the current time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimulatedAbsoluteTimeWidget</name>
    <message>
        <source>Rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increase the simulation rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrease the simulation rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset rate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset the simulation rate</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimulatedDateTimeEdit</name>
    <message>
        <source>Set the date and time to simulate</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Commit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the simulated date and time</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimulationWindow</name>
    <message>
        <source>Loading preview...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SimulatorActions</name>
    <message>
        <source>Play</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start simulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pause simulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart simulation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump back 10 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Forward</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jump forward 10 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop simulation</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleChasePresetTemplate</name>
    <message>
        <source>Single Chase</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleColourPresetTemplate</name>
    <message>
        <source>Single Colour</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleHaloPresetTemplate</name>
    <message>
        <source>Single Halo</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SingleWipePresetTemplate</name>
    <message>
        <source>Single Wipe</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SoftwareReleaseAnnouncement</name>
    <message>
        <source>A new release of %1 is available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New releases of %1 are available</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpaceEditor</name>
    <message>
        <source>Add Space Vertex</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpacePainter</name>
    <message>
        <source>Start Freeform Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Vertex To Space</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpacePropertiesWidget</name>
    <message>
        <source>Colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dependency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Placement</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpaceType name</name>
    <message>
        <source>Dependent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Independent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Independent Except Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SpacesPage</name>
    <message>
        <source>This space has no scenes on this station.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StationPainter</name>
    <message>
        <source>Adding %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drop on the canvas to create a station. Press Escape to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Click on the canvas to create a station. Ctrl+click to create multiple stations. Press Escape to cancel.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Station</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StationSettingsPage</name>
    <message>
        <source>Choose your touch station&apos;s settings</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StationSettingsWidget</name>
    <message>
        <source>Require an unlock code on screen wakeup?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access code</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access code must be between 4 and 8 characters.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SteamCloudPresetTemplate</name>
    <message>
        <source>Steam Cloud</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StrobePresetTemplate</name>
    <message>
        <source>Strobe</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SuggestionItemDelegate</name>
    <message>
        <source>Show me how...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SuggestionsWidget</name>
    <message>
        <source>Ignore in all projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignore in this project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mark as done</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SunshotPresetTemplate</name>
    <message>
        <source>Sunshot</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SupportWidget</name>
    <message>
        <source>Online Manual</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the online Help for more information about the software</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Email us if you have feedback, questions or comments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online Support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find downloads, documentation and technical support</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Walkthroughs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Let %1 guide you through a task with step-by-step instructions</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagAdvanceTransformWidget</name>
    <message>
        <source>All tags in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In what order should the tags be activated?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sequential</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Random</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Which tags should be activated?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Custom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unused tags</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagEqualityTransformWidget</name>
    <message>
        <source>Which tag do you want to match?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagFractionItemDelegate</name>
    <message>
        <source>Unassigned</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagFractionTransformWidget</name>
    <message>
        <source>Assign a level to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign a level to the selected tags.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Assign levels to the tags.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify the intensity level associated with the selected tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove intensity level assignment from selected tags</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagListWidget</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify the selected tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected tag from the tag set</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagNumberComponent</name>
    <message>
        <source>Number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagPairTransformWidget</name>
    <message>
        <source>When the input is off, which tag should be activated?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When the input is on, which tag should be activated?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activate tag</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagSceneSuggestion</name>
    <message>
        <source>Tag a scene</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Link your scene to tags for them to start automatically as tags change.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagSceneWalkthrough</name>
    <message>
        <source>Tag scenes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagSetBuilder</name>
    <message>
        <source>Unoccupied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Occupied</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Night-time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Daytime</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Morning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Afternoon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Evening</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overnight</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Non-working</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Working</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Non-Emergency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emergency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Summer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autumn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Winter</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagSetColourComponent</name>
    <message>
        <source>Colour</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagSetsPage</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new tag set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Modify the selected tag set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected tag sets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag sets</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no tag sets.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete these tag sets?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete tag set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TagsPage</name>
    <message>
        <source>Active: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No tag active</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This project has no tags.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tarnix::IpConfigurationWidget</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use DHCP to obtain IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use static IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IP address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>/</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Routing prefix</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Subnet mask</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>255.255.255.255</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default gateway</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TarnixApp</name>
    <message>
        <source>Save a backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to save a backup of the current file before making any changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>INVALID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An internal error occurred when editing via %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preferences...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New Project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Project As New...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Archive Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a project to open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to open the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project %2 was saved in a newer version of %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error detected while validating the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred while opening the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Closing previous project...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a location for the project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to save project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error when saving the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose a location for the archive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project archives</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Project is modified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project is modified. Do you want to save changes?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revert project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project, %1, is already open. Do you want to lose any changes and revert to the saved version?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project %1 was last saved in an old software version (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving project data...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lose Changes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Expanding file...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Opening database...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must use version %1 or later to open it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database %1 Array %2 Object %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project&apos;s data could not be moved back into its working folder: it is kept in %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup could not be written to %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TarnixSlider</name>
    <message>
        <source>Double-click handle for default value. Hold Alt to disable snapping to default value.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ThemeModelCoordinator</name>
    <message>
        <source>Set Theme</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimeOfDayComponent</name>
    <message>
        <source>Time of day to update the current tag</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Timeline</name>
    <message>
        <source>Group %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimelineElementTimeModel</name>
    <message>
        <source>Set Element Skew Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set Element Skew Direction</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimelineElementTimeWidget</name>
    <message>
        <source>Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fade</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Release</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skew type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skew direction</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TimeoutComponent</name>
    <message>
        <source>Length of time after which the active tag returns to the default tag</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Touch</name>
    <message>
        <source>Scene Recall</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intensity Master</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intensity Override</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tunable White Override</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour Override</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Landscape</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Portrait</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text and time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scene controls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tag controls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Welcome</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Touch::ProjectModel</name>
    <message>
        <source>Tags</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spaces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TriggerActions</name>
    <message>
        <source>Group</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TwentyFourHourRhythmTagsWidget</name>
    <message>
        <source>A schedule will be automatically created based on these rules:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TypeOfDayTagsWidget</name>
    <message>
        <source>Specify your day types and when they occur:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All days must have an assigned tag.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>The following day(s) are unassigned: %1.</source>
        <translation>
            <numerusform>The following day are unassigned: %1.</numerusform>
            <numerusform>The following days are unassigned: %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UniverseHelperPage</name>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configure protocol</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no %1 outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete an output</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete outputs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete %1?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to delete %1 outputs?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UniverseItemDelegate</name>
    <message numerus="yes">
        <source>%n channel(s) used</source>
        <translation>
            <numerusform>%n channel used</numerusform>
            <numerusform>%n channels used</numerusform>
        </translation>
    </message>
    <message>
        <source>Net %1 Sub-Net %2 Universe %3 (Port %4)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UniverseRangeEdit</name>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>e.g. 1-4, 8, 10</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UnpatchFixturesCommand</name>
    <message>
        <source>Unpatch Fixtures</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateSoftwareHelper</name>
    <message>
        <source>Update %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UploadFinishedPage</name>
    <message>
        <source>Upload Succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The upload timed out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was a remote error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Retry</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UploadProjectHelper</name>
    <message>
        <source>You must log in to upload the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You must log in to set the clock.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload Project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setting the clock...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UploadProjectProgressPage</name>
    <message>
        <source>Waiting for background tasks to finish</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Requesting resources list</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Uploading project</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1% complete</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UploadProjectStartPage</name>
    <message>
        <source>The project is ready to be uploaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project cannot be uploaded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An %1 has not been assigned to the project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not online.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Press Upload Project to upload the project to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The project will be uploaded to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You do not have permission to upload files to %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upload Project</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UserDatabasePage</name>
    <message>
        <source>The user couldn&apos;t be created.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 already has the maximum number of %n user account(s).</source>
        <translation>
            <numerusform>%1 already has the maximum number of %n user account.</numerusform>
            <numerusform>%1 already has the maximum number of %n user accounts.</numerusform>
        </translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete user %1 from %2?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This action cannot be undone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The user couldn&apos;t be deleted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last admin account can only be deleted if it is the last remaining account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The logged-in account can only be deleted if it is the last remaining account.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>User database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Security is disabled. Add a user to enable security.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit guest user permissions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit the selected user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove the selected user</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UsernameEditWidget</name>
    <message>
        <source>Enter a username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The username cannot be blank.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The username is already used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The username is too long.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ValidatePatchHelperPage</name>
    <message numerus="yes">
        <source>You need to unpatch %n more channel(s)</source>
        <translation>
            <numerusform>You need to unpatch %n more channel</numerusform>
            <numerusform>You need to unpatch %n more channels</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 cannot support the current number of patched channels. Select the universes to unpatch.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unpatch some outputs</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ValidatePatchUniverseItemDelegate</name>
    <message numerus="yes">
        <source>%n channel(s) used</source>
        <translation>
            <numerusform>%n channel used</numerusform>
            <numerusform>%n channels used</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Vastel</name>
    <message>
        <source>The password must be at least 6 characters long.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VastelOperations</name>
    <message>
        <source>There is insufficient capacity to create these background elements.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can only create %1 more background elements in this project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is insufficient capacity to create these stations.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can only create %1 more stations in this project.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is insufficient capacity to create these pixel matrices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You can only create %1 more pixel matrices in this project.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VertexHandle</name>
    <message>
        <source>Remove Space Vertex</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Space Vertex</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VignettePresetTemplate</name>
    <message>
        <source>Vignette</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WalkthroughToolTip</name>
    <message>
        <source>Back</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Finish</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WalkthroughsPage</name>
    <message>
        <source>Walkthroughs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Let Orbisk guide you through a task.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all walkthroughs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you want to reset all of the walkthrough triggers?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will cause all automatically triggered walkthroughs to appear at appropriate times again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeOptionsPage</name>
    <message>
        <source>Choose options for the Welcome page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customise your Welcome page with text, images, and widgets.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What do you want to show in Zone A?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What do you want to show in Zone B?</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeZoneEditWidget</name>
    <message>
        <source>Your custom welcome text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image files (*.png *.jpg *.bmp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose image to display in Welcome page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>for space</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WhitePresetTemplate</name>
    <message>
        <source>White</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WipePresetTemplate</name>
    <message>
        <source>Wipe</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorkingFolder</name>
    <message>
        <source>%1 cannot open %2 projects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to create working folder - error %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>XFade Path</name>
    <message>
        <source>Unknown</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>YinYangPresetTemplate</name>
    <message>
        <source>Yin Yang</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
