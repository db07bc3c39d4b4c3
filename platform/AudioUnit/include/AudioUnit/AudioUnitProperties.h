// Audio Unit properties: scopes, property IDs, parameter units and flags,
// and the records exchanged through the properties. Plain data.
#pragma once

#include <AudioUnit/AUComponent.h>
#include <CoreMIDI/MIDIServices.h>

// Scopes.
enum : UInt32 {
  kAudioUnitScope_Global = 0,
  kAudioUnitScope_Input = 1,
  kAudioUnitScope_Output = 2,
  kAudioUnitScope_Group = 3,
  kAudioUnitScope_Part = 4,
  kAudioUnitScope_Note = 5,
  kAudioUnitScope_Layer = 6,
  kAudioUnitScope_LayerItem = 7
};

// Property IDs.
enum : UInt32 {
  // The numbers are what a unit and its host exchange, so an ID keeps its value and the gaps (6 to
  // 8, 8 to 11) stay open. Several properties carry a record declared further down: 1 takes
  // AudioUnitConnection, 4 fills AudioUnitParameterInfo, 23 takes AURenderCallbackStruct and 31
  // fills AudioUnitCocoaViewInfo.
  kAudioUnitProperty_ClassInfo = 0,
  kAudioUnitProperty_MakeConnection = 1,
  kAudioUnitProperty_SampleRate = 2,
  kAudioUnitProperty_ParameterList = 3,
  kAudioUnitProperty_ParameterInfo = 4,
  kAudioUnitProperty_FastDispatch = 5,
  kAudioUnitProperty_CPULoad = 6,
  kAudioUnitProperty_StreamFormat = 8,
  kAudioUnitProperty_ElementCount = 11,
  kAudioUnitProperty_Latency = 12,
  kAudioUnitProperty_SupportedNumChannels = 13,
  kAudioUnitProperty_MaximumFramesPerSlice = 14,
  kAudioUnitProperty_ParameterValueStrings = 16,
  kAudioUnitProperty_AudioChannelLayout = 19,
  kAudioUnitProperty_TailTime = 20,
  kAudioUnitProperty_BypassEffect = 21,
  kAudioUnitProperty_LastRenderError = 22,
  kAudioUnitProperty_SetRenderCallback = 23,
  kAudioUnitProperty_FactoryPresets = 24,
  kAudioUnitProperty_RenderQuality = 26,
  kAudioUnitProperty_HostCallbacks = 27,
  kAudioUnitProperty_CurrentPreset = 28,
  kAudioUnitProperty_InPlaceProcessing = 29,
  kAudioUnitProperty_ElementName = 30,
  kAudioUnitProperty_CocoaUI = 31,
  kAudioUnitProperty_SupportedChannelLayoutTags = 32,
  kAudioUnitProperty_ParameterStringFromValue = 33,
  kAudioUnitProperty_ParameterIDName = 34,
  kAudioUnitProperty_ParameterClumpName = 35,
  kAudioUnitProperty_PresentPreset = 36,
  kAudioUnitProperty_OfflineRender = 37,
  kAudioUnitProperty_ParameterValueFromString = 38,
  kAudioUnitProperty_PresentationLatency = 40,
  kAudioUnitProperty_AUHostIdentifier = 46,
  kAudioUnitProperty_MIDIOutputCallbackInfo = 47,
  kAudioUnitProperty_MIDIOutputCallback = 48,
  kMusicDeviceProperty_InstrumentCount = 1000
};

// Parameter units.
typedef UInt32 AudioUnitParameterUnit;
// The enum has no name, so AudioUnitParameterUnit is a bare UInt32: the compiler accepts any
// number in it, and a switch over units needs a default case.
enum : UInt32 {
  kAudioUnitParameterUnit_Generic = 0,
  kAudioUnitParameterUnit_Indexed = 1,
  kAudioUnitParameterUnit_Boolean = 2,
  kAudioUnitParameterUnit_Percent = 3,
  kAudioUnitParameterUnit_Seconds = 4,
  kAudioUnitParameterUnit_SampleFrames = 5,
  kAudioUnitParameterUnit_Phase = 6,
  kAudioUnitParameterUnit_Rate = 7,
  kAudioUnitParameterUnit_Hertz = 8,
  kAudioUnitParameterUnit_Cents = 9,
  kAudioUnitParameterUnit_RelativeSemiTones = 10,
  kAudioUnitParameterUnit_MIDINoteNumber = 11,
  kAudioUnitParameterUnit_MIDIController = 12,
  kAudioUnitParameterUnit_Decibels = 13,
  kAudioUnitParameterUnit_LinearGain = 14,
  kAudioUnitParameterUnit_Degrees = 15,
  kAudioUnitParameterUnit_EqualPowerCrossfade = 16,
  kAudioUnitParameterUnit_MixerFaderCurve1 = 17,
  kAudioUnitParameterUnit_Pan = 18,
  kAudioUnitParameterUnit_Meters = 19,
  kAudioUnitParameterUnit_AbsoluteCents = 20,
  kAudioUnitParameterUnit_Octaves = 21,
  kAudioUnitParameterUnit_BPM = 22,
  kAudioUnitParameterUnit_Beats = 23,
  kAudioUnitParameterUnit_Milliseconds = 24,
  kAudioUnitParameterUnit_Ratio = 25,
  kAudioUnitParameterUnit_CustomUnit = 26
};

// Parameter flags.
typedef UInt32 AudioUnitParameterOptions;
enum : UInt32 {
  // Set when the reader of the parameter info must release cfNameString after use; ignoring it
  // leaks the string, and releasing without it drops a reference the reader does not own.
  kAudioUnitParameterFlag_CFNameRelease = 1u << 4,
  kAudioUnitParameterFlag_OmitFromPresets = 1u << 13,
  kAudioUnitParameterFlag_PlotHistory = 1u << 14,
  kAudioUnitParameterFlag_MeterReadOnly = 1u << 15,
  // Covers bits 16 to 18 and bit 22 (0x470000). The display kinds are values of this field, not
  // independent flags, so mask first and then compare: cubed is 3 << 16, which contains the bits
  // of both square root (1) and squared (2), and a plain AND with either of those would match it
  // too.
  kAudioUnitParameterFlag_DisplayMask = (7u << 16) | (1u << 22),
  kAudioUnitParameterFlag_DisplaySquareRoot = 1u << 16,
  kAudioUnitParameterFlag_DisplaySquared = 2u << 16,
  kAudioUnitParameterFlag_DisplayCubed = 3u << 16,
  kAudioUnitParameterFlag_DisplayCubeRoot = 4u << 16,
  kAudioUnitParameterFlag_DisplayExponential = 5u << 16,
  kAudioUnitParameterFlag_HasClump = 1u << 20,
  kAudioUnitParameterFlag_ValuesHaveStrings = 1u << 21,
  // Lies outside the three-bit number at bit 16, which is why the mask names bit 22 separately.
  kAudioUnitParameterFlag_DisplayLogarithmic = 1u << 22,
  kAudioUnitParameterFlag_IsHighResolution = 1u << 23,
  kAudioUnitParameterFlag_NonRealTime = 1u << 24,
  kAudioUnitParameterFlag_CanRamp = 1u << 25,
  kAudioUnitParameterFlag_ExpertMode = 1u << 26,
  kAudioUnitParameterFlag_HasCFNameString = 1u << 27,
  kAudioUnitParameterFlag_IsGlobalMeta = 1u << 28,
  kAudioUnitParameterFlag_IsElementMeta = 1u << 29,
  kAudioUnitParameterFlag_IsReadable = 1u << 30,
  // The unsigned literal matters here: 1 << 31 on a signed int would reach the sign bit and not
  // fit the enum's UInt32.
  kAudioUnitParameterFlag_IsWritable = 1u << 31
};

enum : UInt32 { kAudioUnitClumpID_System = 0 };

// Property records.
struct AudioUnitParameterInfo {  // 104 bytes
  // With 8-byte pointers the 52 bytes are followed by 4 of padding, so unitName starts at 56;
  // clumpID at 64 is padded likewise, cfNameString starts at 72, the five 4-byte fields fill 80 to
  // 100, and the tail pads to 104. Reordering fields breaks units built against this layout.
  char name[52];
  // Meaningful only when unit is kAudioUnitParameterUnit_CustomUnit.
  CFStringRef unitName;
  // Counts only with the HasClump flag.
  UInt32 clumpID;
  // Counts only with the HasCFNameString flag; otherwise the name is the char array above.
  CFStringRef cfNameString;
  AudioUnitParameterUnit unit;
  AudioUnitParameterValue minValue;
  AudioUnitParameterValue maxValue;
  AudioUnitParameterValue defaultValue;
  AudioUnitParameterOptions flags;
};

// Names only the source unit: the destination is the unit the property is set on.
struct AudioUnitConnection {
  AudioUnit sourceAudioUnit;
  UInt32 sourceOutputNumber;
  UInt32 destInputNumber;
};

struct AURenderCallbackStruct {
  // Called with inputProcRefCon as its first argument, so what that points to must outlive the
  // callback's use.
  AURenderCallback inputProc;
  void* inputProcRefCon;
};

// Signed because negative counts are wildcards: {-1, -1} means any count as long as input and
// output match, {-1, -2} any pair, while {1, 2} is exactly mono in and stereo out.
struct AUChannelInfo {
  SInt16 inChannels;
  SInt16 outChannels;
};

struct AUPreset {
  // Factory presets number from 0 up; a negative number marks a user's preset, identified by its
  // name.
  SInt32 presetNumber;
  CFStringRef presetName;
};

struct AudioUnitCocoaViewInfo {
  CFURLRef mCocoaAUViewBundleLocation;
  // Declared with one entry but may run longer: the count is the property's size less the URL,
  // divided by the size of a string reference. With 8-byte pointers, 16 bytes hold one class and
  // 24 hold two.
  CFStringRef mCocoaAUViewClass[1];
};

// Read and written in one get call: the caller fills the in fields before asking, and the unit
// answers in outString.
struct AudioUnitParameterStringFromValue {
  AudioUnitParameterID inParamID;
  // Null asks for the text of the parameter's current value.
  const AudioUnitParameterValue* inValue;
  CFStringRef outString;
};

struct AudioUnitParameterValueFromString {
  AudioUnitParameterID inParamID;
  CFStringRef inString;
  AudioUnitParameterValue outValue;
};

// Passed as inDesiredLength to ask for the name unshortened.
enum : SInt32 { kAudioUnitParameterName_Full = -1 };

// Property 34 (inID a parameter) and property 35 (inID a clump).
struct AudioUnitParameterNameInfo {
  AudioUnitParameterID inID;
  SInt32 inDesiredLength;
  CFStringRef outName;
};

// A version as four bytes; read as a little-endian UInt32 word, majorRev is
// its highest byte and minorAndBugRev the next (minor in the high nibble).
struct AUNumVersion {
  // Lowest byte first: version 1.2.3 has majorRev 0x01 and minorAndBugRev 0x23, so with the other
  // two bytes zero the word reads 0x01230000, and words compare in version order.
  UInt8 nonRelRev;
  UInt8 stage;
  UInt8 minorAndBugRev;
  UInt8 majorRev;
};

struct AUHostIdentifier {
  CFStringRef hostName;
  AUNumVersion hostVersion;
};

// Host callbacks (property 27); each may be null.
typedef OSStatus (*HostCallback_GetBeatAndTempo)(void* inHostUserData, Float64* outCurrentBeat,
                                                 Float64* outCurrentTempo);
typedef OSStatus (*HostCallback_GetMusicalTimeLocation)(void* inHostUserData, UInt32* outDeltaSampleOffsetToNextBeat,
                                                        Float32* outTimeSig_Numerator,
                                                        UInt32* outTimeSig_Denominator,
                                                        Float64* outCurrentMeasureDownBeat);
typedef OSStatus (*HostCallback_GetTransportState)(void* inHostUserData, Boolean* outIsPlaying,
                                                   Boolean* outTransportStateChanged,
                                                   Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                   Float64* outCycleStartBeat, Float64* outCycleEndBeat);
// Takes outIsRecording between outIsPlaying and outTransportStateChanged, so a function of one
// transport prototype cannot stand in for the other: every later pointer would shift by one.
typedef OSStatus (*HostCallback_GetTransportState2)(void* inHostUserData, Boolean* outIsPlaying,
                                                    Boolean* outIsRecording, Boolean* outTransportStateChanged,
                                                    Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                                    Float64* outCycleStartBeat, Float64* outCycleEndBeat);

struct HostCallbackInfo {  // 40 bytes
  // Handed back as the first argument of each callback below; five 8-byte pointers make the 40
  // bytes.
  void* hostUserData;
  HostCallback_GetBeatAndTempo beatAndTempoProc;
  HostCallback_GetMusicalTimeLocation musicalTimeLocationProc;
  HostCallback_GetTransportState transportStateProc;
  HostCallback_GetTransportState2 transportStateProc2;
};

// MIDI output (properties 47 and 48).
typedef OSStatus (*AUMIDIOutputCallback)(void* userData, const AudioTimeStamp* timeStamp, UInt32 midiOutNum,
                                         const MIDIPacketList* pktlist);

struct AUMIDIOutputCallbackStruct {
  AUMIDIOutputCallback midiOutputCallback;
  // Returned to midiOutputCallback as its first argument.
  void* userData;
};
