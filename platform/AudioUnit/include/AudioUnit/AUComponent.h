// Audio Unit calls: selectors, status codes, callback types and the calls a
// host (or another unit) makes on an instance. Every call goes through the
// instance's plug-in interface (Lookup) or its Component Manager entry, so a
// unit can pull from another unit exactly as a host does. Render runs on the
// audio thread; the others on the thread the caller uses (the main thread
// for properties).
#pragma once

#include <AudioUnit/AudioComponent.h>
#include <CoreAudio/CoreAudioTypes.h>

// Shared vocabulary for both sides of an Audio Unit call: handles, ids, codes, callback types and
// one function prototype per method. AudioUnit is another name for AudioComponentInstance, so the
// handle from AudioComponentInstanceNew goes straight into the calls declared here. A call sends
// its selector to the unit's Lookup, casts the method it gets back to the matching Proc type and
// returns that method's status. Selector, Proc type and extern "C" function therefore form a set
// that must change together. Callbacks travel as a function pointer plus an untyped pointer that
// is handed back to them.
typedef AudioComponentInstance AudioUnit;

typedef UInt32 AudioUnitPropertyID;
typedef UInt32 AudioUnitScope;
typedef UInt32 AudioUnitElement;
typedef UInt32 AudioUnitParameterID;
typedef Float32 AudioUnitParameterValue;
typedef UInt32 AudioUnitRenderActionFlags;
typedef UInt32 AUParameterEventType;

// Component types and the manufacturer code of the platform's own units.
enum : OSType {
  // Four characters packed with the first in the highest byte: 'a' 0x61, 'u' 0x75, 'o' 0x6F, 'u'
  // 0x75 gives 0x61756F75. The codes are compared as whole integers, so case and byte order
  // matter.
  kAudioUnitType_Output = 0x61756F75,          // 'auou'
  kAudioUnitType_MusicDevice = 0x61756D75,     // 'aumu'
  kAudioUnitType_MusicEffect = 0x61756D66,     // 'aumf'
  kAudioUnitType_FormatConverter = 0x61756663, // 'aufc'
  kAudioUnitType_Effect = 0x61756678,          // 'aufx'
  kAudioUnitType_Mixer = 0x61756D78,           // 'aumx'
  kAudioUnitType_Panner = 0x6175706E,          // 'aupn'
  kAudioUnitType_Generator = 0x6175676E,       // 'augn'
  kAudioUnitType_OfflineEffect = 0x61756F6C,   // 'auol'
  kAudioUnitType_MIDIProcessor = 0x61756D69    // 'aumi'
};

// Render action flags.
enum : UInt32 {
  // Each flag is one bit, so several can be joined with OR and tested with AND: PreRender is 0x04,
  // OutputIsSilence 0x10. A render notify callback tells the call before rendering from the call
  // after it by the first two.
  kAudioUnitRenderAction_PreRender = 1u << 2,
  kAudioUnitRenderAction_PostRender = 1u << 3,
  kAudioUnitRenderAction_OutputIsSilence = 1u << 4,
  kAudioOfflineUnitRenderAction_Preflight = 1u << 5,
  kAudioOfflineUnitRenderAction_Render = 1u << 6,
  kAudioOfflineUnitRenderAction_Complete = 1u << 7,
  kAudioUnitRenderAction_PostRenderError = 1u << 8,
  kAudioUnitRenderAction_DoNotCheckRenderArgs = 1u << 9
};

// Status codes.
enum : OSStatus {
  // Errors are negative and success is noErr (0), so callers compare with noErr instead of testing
  // for a positive result.
  kAudioUnitErr_InvalidProperty = -10879,
  kAudioUnitErr_InvalidParameter = -10878,
  kAudioUnitErr_InvalidElement = -10877,
  kAudioUnitErr_NoConnection = -10876,
  kAudioUnitErr_FailedInitialization = -10875,
  kAudioUnitErr_TooManyFramesToProcess = -10874,
  kAudioUnitErr_InvalidFile = -10871,
  kAudioUnitErr_UnknownFileType = -10870,
  kAudioUnitErr_FileNotSpecified = -10869,
  kAudioUnitErr_FormatNotSupported = -10868,
  kAudioUnitErr_Uninitialized = -10867,
  kAudioUnitErr_InvalidScope = -10866,
  kAudioUnitErr_PropertyNotWritable = -10865,
  kAudioUnitErr_CannotDoInCurrentContext = -10863,
  kAudioUnitErr_InvalidPropertyValue = -10851,
  kAudioUnitErr_PropertyNotInUse = -10850,
  kAudioUnitErr_Initialized = -10849,
  kAudioUnitErr_InvalidOfflineRender = -10848,
  kAudioUnitErr_Unauthorized = -10847,
  // The calls themselves return this for a null pointer they refuse, before the unit is looked at.
  kAudio_ParamError = -50
};

// Selectors of the Audio Unit calls.
enum : SInt16 {
  // Base of the block for general calls. Music device selectors start at 0x0100, so one Lookup can
  // serve both sets without a clash.
  kAudioUnitRange = 0x0000,
  kAudioUnitInitializeSelect = 0x0001,
  kAudioUnitUninitializeSelect = 0x0002,
  kAudioUnitGetPropertyInfoSelect = 0x0003,
  kAudioUnitGetPropertySelect = 0x0004,
  kAudioUnitSetPropertySelect = 0x0005,
  kAudioUnitGetParameterSelect = 0x0006,
  kAudioUnitSetParameterSelect = 0x0007,
  kAudioUnitResetSelect = 0x0009,
  kAudioUnitAddPropertyListenerSelect = 0x000A,
  kAudioUnitRemovePropertyListenerSelect = 0x000B,
  kAudioUnitRenderSelect = 0x000E,
  kAudioUnitAddRenderNotifySelect = 0x000F,
  kAudioUnitRemoveRenderNotifySelect = 0x0010,
  kAudioUnitScheduleParametersSelect = 0x0011,
  // Has a number of its own because its method takes one more argument than that of 0x000B;
  // answering one with the other's method would break the argument list.
  // AudioUnitRemovePropertyListenerWithUserData sends this one.
  kAudioUnitRemovePropertyListenerWithUserDataSelect = 0x0012,
  kAudioUnitComplexRenderSelect = 0x0013,
  kAudioUnitProcessSelect = 0x0014,
  kAudioUnitProcessMultipleSelect = 0x0015
};

// Parameter events (32 bytes).
enum : UInt32 {
  // The value in eventType selects the union member: 1 goes with immediate, 2 with ramp.
  kParameterEvent_Immediate = 1,
  kParameterEvent_Ramped = 2
};

// Events are passed as an array, so the size is also the stride. Four 4-byte fields make 16 bytes
// and the larger union member, ramp, adds 16, giving 32; an immediate event leaves the last 8
// bytes unused.
struct AudioUnitParameterEvent {
  AudioUnitScope scope;
  AudioUnitElement element;
  AudioUnitParameterID parameter;
  AUParameterEventType eventType;
  // Both members start at byte 16, and immediate.value lies on the same bytes as
  // ramp.durationInFrames. Check eventType before reading, or a float is taken for a frame count.
  union {
    struct {
      // Signed, unlike the immediate offset, because a ramp can have begun before the current
      // slice: an offset of -128 with a duration of 512 leaves 384 frames to run from the slice's
      // first frame.
      SInt32 startBufferOffset;
      UInt32 durationInFrames;
      AudioUnitParameterValue startValue;
      AudioUnitParameterValue endValue;
    } ramp;
    struct {
      // Counted in frames from the start of the slice, so it cannot point backwards.
      UInt32 bufferOffset;
      AudioUnitParameterValue value;
    } immediate;
  } eventValues;
};

// A parameter is identified by all four fields together: the same id in another scope or element
// is a different parameter. With an 8-byte handle the fields take 20 bytes and padding brings the
// struct to 24, so compare field by field, not with memcmp.
struct AudioUnitParameter {
  AudioUnit mAudioUnit;
  AudioUnitParameterID mParameterID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};

// Same layout as AudioUnitParameter with a property id in place of the parameter id; the two id
// spaces are separate.
struct AudioUnitProperty {
  AudioUnit mAudioUnit;
  AudioUnitPropertyID mPropertyID;
  AudioUnitScope mScope;
  AudioUnitElement mElement;
};

// Callbacks.
typedef OSStatus (*AURenderCallback)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                     const AudioTimeStamp* inTimeStamp, UInt32 inBusNumber, UInt32 inNumberFrames,
                                     AudioBufferList* ioData);
// Tells which property changed but not its new value, which the listener reads with
// AudioUnitGetProperty. It returns nothing, so it cannot report a failure.
typedef void (*AudioUnitPropertyListenerProc)(void* inRefCon, AudioUnit inUnit, AudioUnitPropertyID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement);
typedef void (*AUInputSamplesInOutputCallback)(void* inRefCon, const AudioTimeStamp* inOutputTimeStamp,
                                               Float64 inInputSample, Float64 inNumberInputSamples);

// The exact prototypes of the methods a plug-in interface's Lookup returns;
// the first argument is the interface (self). Property 5 (fast dispatch)
// hands out the render, get-parameter and set-parameter forms, whose first
// argument is then the instance storage.
typedef OSStatus (*AudioUnitInitializeProc)(void* self);
typedef OSStatus (*AudioUnitUninitializeProc)(void* self);
typedef OSStatus (*AudioUnitGetPropertyInfoProc)(void* self, AudioUnitPropertyID prop, AudioUnitScope scope,
                                                 AudioUnitElement elem, UInt32* outDataSize, Boolean* outWritable);
// ioDataSize works both ways: the caller puts in the room at outData and reads back the size of
// the value.
typedef OSStatus (*AudioUnitGetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
typedef OSStatus (*AudioUnitSetPropertyProc)(void* self, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                             AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
typedef OSStatus (*AudioUnitAddPropertyListenerProc)(void* self, AudioUnitPropertyID prop,
                                                     AudioUnitPropertyListenerProc proc, void* userData);
// Without userData this form cannot tell apart two registrations of the same proc; the next one
// can.
typedef OSStatus (*AudioUnitRemovePropertyListenerProc)(void* self, AudioUnitPropertyID prop,
                                                        AudioUnitPropertyListenerProc proc);
typedef OSStatus (*AudioUnitRemovePropertyListenerWithUserDataProc)(void* self, AudioUnitPropertyID prop,
                                                                    AudioUnitPropertyListenerProc proc,
                                                                    void* userData);
typedef OSStatus (*AudioUnitAddRenderNotifyProc)(void* self, AURenderCallback proc, void* userData);
typedef OSStatus (*AudioUnitRemoveRenderNotifyProc)(void* self, AURenderCallback proc, void* userData);
typedef OSStatus (*AudioUnitScheduleParametersProc)(void* self, const AudioUnitParameterEvent* events,
                                                    UInt32 numEvents);
typedef OSStatus (*AudioUnitResetProc)(void* self, AudioUnitScope inScope, AudioUnitElement inElement);
typedef OSStatus (*AudioUnitGetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue* outValue);
// Shows why the cast to an exact prototype matters: called through the variadic
// AudioComponentMethod, inValue would be promoted from Float32 to double and the method would read
// a wrong value.
typedef OSStatus (*AudioUnitSetParameterProc)(void* inComponentStorage, AudioUnitParameterID inID,
                                              AudioUnitScope inScope, AudioUnitElement inElement,
                                              AudioUnitParameterValue inValue, UInt32 inBufferOffsetInFrames);
typedef OSStatus (*AudioUnitRenderProc)(void* inComponentStorage, AudioUnitRenderActionFlags* ioActionFlags,
                                        const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber,
                                        UInt32 inNumberFrames, AudioBufferList* ioData);

extern "C" {

// Each call returns badComponentInstance for a handle that is not an open
// instance and badComponentSelector when the unit does not answer the call.
OSStatus AudioUnitInitialize(AudioUnit inUnit);
OSStatus AudioUnitUninitialize(AudioUnit inUnit);
OSStatus AudioUnitGetPropertyInfo(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                                  AudioUnitElement inElement, UInt32* outDataSize, Boolean* outWritable);
// Needs both pointers; a null one gives kAudio_ParamError.
OSStatus AudioUnitGetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, void* outData, UInt32* ioDataSize);
// The size goes by value, since nothing is handed back; a null inData is passed on for the unit to
// judge.
OSStatus AudioUnitSetProperty(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitScope inScope,
                              AudioUnitElement inElement, const void* inData, UInt32 inDataSize);
OSStatus AudioUnitAddPropertyListener(AudioUnit inUnit, AudioUnitPropertyID inID, AudioUnitPropertyListenerProc inProc,
                                      void* inProcUserData);
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit inUnit, AudioUnitPropertyID inID,
                                                     AudioUnitPropertyListenerProc inProc, void* inProcUserData);
OSStatus AudioUnitAddRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData);
// Pass the same proc and user data as when adding, since both go to the unit to find the entry.
OSStatus AudioUnitRemoveRenderNotify(AudioUnit inUnit, AURenderCallback inProc, void* inProcUserData);
OSStatus AudioUnitGetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue* outValue);
// The value is forwarded unclamped; keeping it in range is up to the caller and the unit.
OSStatus AudioUnitSetParameter(AudioUnit inUnit, AudioUnitParameterID inID, AudioUnitScope inScope,
                               AudioUnitElement inElement, AudioUnitParameterValue inValue,
                               UInt32 inBufferOffsetInFrames);
// The count is in events, not bytes. A null array is accepted when the count is 0.
OSStatus AudioUnitScheduleParameters(AudioUnit inUnit, const AudioUnitParameterEvent* inParameterEvent,
                                     UInt32 inNumParamEvents);
// Audio thread; takes no lock and allocates nothing.
OSStatus AudioUnitRender(AudioUnit inUnit, AudioUnitRenderActionFlags* ioActionFlags,
                         const AudioTimeStamp* inTimeStamp, UInt32 inOutputBusNumber, UInt32 inNumberFrames,
                         AudioBufferList* ioData);
OSStatus AudioUnitReset(AudioUnit inUnit, AudioUnitScope inScope, AudioUnitElement inElement);

}  // extern "C"
