// The Java interface's environment records: what the interface keeps beside each library
// environment (the Java arrays and string buffers registered as pointers with the native memory
// the engine reads and writes, the callback registrations) and the table through which a Java
// environment object finds its record.
//
// A Java environment object is a java.lang.Long holding a handle number, not an address: a
// handle that was deleted (or never issued) finds no record, so a stale object gives result 4
// instead of touching freed memory.
#ifndef JAVA_JAVA_ENV_H
#define JAVA_JAVA_ENV_H

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tarpd.h"

// Result codes of the Java methods beyond the library's own.
inline constexpr jint kJavaOk = 0;
inline constexpr jint kJavaNoMemory = 1;  // the virtual machine could not supply something
inline constexpr jint kJavaBadArgument = 4;
inline constexpr jint kJavaBusy = TPO_ERR_BUSY;
// A relay whose method is missing (or threw) asks for an interrupt with this result.
inline constexpr jint kRelayFailed = 1000;

enum class PointerKind { kDoubles = 0, kText = 1 };

// One pointer: the Java object (global reference), the native memory registered with the library
// and its size, and the number of doubles or the buffer's capacity.
struct JavaPointer {
  jobject object;
  void *memory;
  int64_t bytes;
  PointerKind kind;
  jsize count;
};

// A callback registration: the user's callback object (global reference) and the method's name.
struct CallbackRegistration {
  jobject callback = nullptr;
  std::string method;
};

struct JavaEnvRecord {
  TpoEnv *tpoEnv = nullptr;
  jobject envObject = nullptr;  // global reference to the Java environment object
  JavaVM *vm = nullptr;         // the relays find the running thread's JNIEnv through it
  bool running = false;         // a script is running (a callback must not delete or rerun)
  std::vector<JavaPointer> pointers;
  CallbackRegistration solver;
  CallbackRegistration error;
};

// Creates a record around a new library environment and its Java object; null when either
// cannot be made (nothing is left behind). The object is a local reference for the caller.
jobject createRecord(JNIEnv *jni, JavaEnvRecord **out);
// The record of a Java environment object; null for null, a non-Long or a stale handle.
JavaEnvRecord *findRecord(JNIEnv *jni, jobject env_object);
// Deletes the library environment and the record (pointers must have been cleared); returns the
// library's result, leaving the record in place when it is not 0.
jint destroyRecord(JNIEnv *jni, JavaEnvRecord *record);

// Pointers.
jint addDoublePointer(JNIEnv *jni, JavaEnvRecord *record, jdoubleArray values, jint *number);
jint addTextPointer(JNIEnv *jni, JavaEnvRecord *record, jobject buffer, jint *number);
// Hands every pointer's memory back to its Java object, frees it, and empties the library's
// table. 4 when a string buffer method is missing (clearing stops at that pointer).
jint clearPointers(JNIEnv *jni, JavaEnvRecord *record);
// Copies the Java arrays into the native memory (before a script) or back (after it).
void copyArraysIn(JNIEnv *jni, JavaEnvRecord *record);
void copyArraysOut(JNIEnv *jni, JavaEnvRecord *record);

// Callbacks: (re)registers the progress or error method and installs the relay in the library
// (a null object or method removes the callback). Returns the library's result, or 1 when the
// virtual machine cannot supply the reference or the name.
jint registerSolverCallback(JNIEnv *jni, JavaEnvRecord *record, jstring method, jobject callback);
jint registerErrorCallback(JNIEnv *jni, JavaEnvRecord *record, jstring method, jobject callback);
// Forgets both registrations.
void resetCallbacks(JNIEnv *jni, JavaEnvRecord *record);

#endif
