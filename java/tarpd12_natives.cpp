// The native methods of the Java class tarpo.Tarpd12 (java/tarpo/Tarpd12.java): each unwraps its
// Java arguments, calls the callable library's operation of the same name and hands results
// back through Java arrays. No C++ exception reaches the virtual machine: each method catches
// what the library's helpers might throw and answers 1.
#include <jni.h>

#include <cstdlib>
#include <vector>

#include "java/java_env.h"
#include "tarpo_Tarpd12.h"

namespace {

// Runs body, turning anything thrown into result 1.
template <typename Body>
jint guarded(Body body) {
  // A C++ exception must not unwind into the virtual machine's frames, so the method bodies that
  // return a result code run inside this block.
  try {
    return body();
  } catch (...) {
    return kJavaNoMemory;
  }
}

// The characters of a Java string for the duration of one call.
class Utf {
 public:
  Utf(JNIEnv *jni, jstring text)
      : jni_(jni), text_(text), chars_(jni->GetStringUTFChars(text, nullptr)) {}
  ~Utf() {
    // A failed GetStringUTFChars leaves nothing to release. Callers test get() for null before
    // using the text.
    if (chars_ != nullptr) jni_->ReleaseStringUTFChars(text_, chars_);
  }
  // A copy would release the same characters a second time.
  Utf(const Utf &) = delete;
  Utf &operator=(const Utf &) = delete;
  const char *get() const { return chars_; }

 private:
  JNIEnv *jni_;
  jstring text_;
  const char *chars_;
};

bool holdsOne(JNIEnv *jni, jarray array) {
  // Checked before any work is done, because storing a result into an empty array would raise a
  // Java exception after the library had already acted.
  return array != nullptr && jni->GetArrayLength(array) >= 1;
}

// A record with a live library environment, or null.
JavaEnvRecord *usable(JNIEnv *jni, jobject env) {
  JavaEnvRecord *record = findRecord(jni, env);
  return record != nullptr && record->tpoEnv != nullptr ? record : nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jobject JNICALL Java_tarpo_Tarpd12_ZKcreateEnvTpo(JNIEnv *jni, jclass) {
  // guarded returns a jint, so this method has its own catch, and null is its only sign of
  // failure. The record pointer is not kept, since later calls find the record through the
  // returned object.
  try {
    JavaEnvRecord *record = nullptr;
    return createRecord(jni, &record);
  } catch (...) {
    return nullptr;
  }
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKdeleteEnvTpo(JNIEnv *jni, jclass, jobject env) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr) return kJavaBadArgument;
    // A callback can call back into these methods while its script runs; deleting then would free
    // memory that the script is using.
    if (record->running) return kJavaBusy;
    // Contents must go back to Java while the record still exists. If this step fails, the
    // environment stays alive with an empty pointer list, so a second delete passes straight on to
    // destroyRecord.
    const jint cleared = clearPointers(jni, record);
    if (cleared != kJavaOk) return cleared;
    return destroyRecord(jni, record);
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKexecuteScriptTpo(JNIEnv *jni, jclass, jobject env,
                                                             jstring script) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr || script == nullptr || jni->GetStringLength(script) == 0) {
      return kJavaBadArgument;
    }
    // Refuses a script started from a callback of the running one, which would also reset the
    // running flag too early.
    if (record->running) return kJavaBusy;
    const Utf text(jni, script);
    if (text.get() == nullptr) return kJavaNoMemory;
    // Java code may have changed the arrays since they were registered or since the last script,
    // so the native copies are refreshed first.
    copyArraysIn(jni, record);
    // While this is set, executing, deleting and clearing pointers answer kJavaBusy for this
    // environment.
    record->running = true;
    const jint result = ZKexecuteScriptTpo(record->tpoEnv, text.get());
    record->running = false;
    // Runs whatever the result is, so Java also sees the values that a failed or interrupted
    // script had written. String buffers are not updated until the pointers are cleared.
    copyArraysOut(jni, record);
    return result;
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKopenLogFileTpo(JNIEnv *jni, jclass, jobject env,
                                                           jstring path) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr || path == nullptr) return kJavaBadArgument;
    const Utf text(jni, path);
    if (text.get() == nullptr) return kJavaNoMemory;
    // The lambda's return type is deduced, so each return must have the same type. The cast
    // matches the library's result to the jint constants above.
    return static_cast<jint>(ZKopenLogFileTpo(record->tpoEnv, text.get()));
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKcloseLogFileTpo(JNIEnv *jni, jclass, jobject env) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr) return kJavaBadArgument;
    return static_cast<jint>(ZKcloseLogFileTpo(record->tpoEnv));
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKsetPointerTpo(JNIEnv *jni, jclass, jobject env,
                                                          jdoubleArray values, jintArray number) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    // The number array is checked before registering, so a registered pointer is not left without
    // a place to report its number.
    if (record == nullptr || values == nullptr || !holdsOne(jni, number)) return kJavaBadArgument;
    jint assigned = 0;
    const jint result = addDoublePointer(jni, record, values, &assigned);
    // On failure the caller's array keeps its old content.
    if (result == kJavaOk) jni->SetIntArrayRegion(number, 0, 1, &assigned);
    return result;
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKsetPointerStringTpo(JNIEnv *jni, jclass, jobject env,
                                                                jobject text, jintArray number) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    // The text arrives as a plain Object; addTextPointer finds out whether it has the needed
    // methods.
    if (record == nullptr || text == nullptr || !holdsOne(jni, number)) return kJavaBadArgument;
    jint assigned = 0;
    const jint result = addTextPointer(jni, record, text, &assigned);
    if (result == kJavaOk) jni->SetIntArrayRegion(number, 0, 1, &assigned);
    return result;
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKclearPointersTpo(JNIEnv *jni, jclass, jobject env) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr) return kJavaBadArgument;
    if (record->running) return kJavaBusy;
    return clearPointers(jni, record);
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKsetCallbackSolverTpo(JNIEnv *jni, jclass, jobject env,
                                                                 jstring method, jobject callback) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr) return kJavaBadArgument;
    // A null method or callback is passed on rather than refused, because it means that the
    // callback is to be removed.
    return registerSolverCallback(jni, record, method, callback);
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKsetCallbackErrorTpo(JNIEnv *jni, jclass, jobject env,
                                                                jstring method, jobject callback) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr) return kJavaBadArgument;
    return registerErrorCallback(jni, record, method, callback);
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKgetCallbackInfoIntTpo(JNIEnv *jni, jclass, jobject env,
                                                                  jint code, jintArray value) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    // The library writes through a pointer to an int here and to a double in the next method, so
    // each accepts only its own range of codes.
    if (record == nullptr || code < TPO_INFO_NUM_VARS || code > TPO_INFO_STEPS ||
        !holdsOne(jni, value)) {
      return kJavaBadArgument;
    }
    int v = 0;
    const jint result = ZKgetCallbackInfoTpo(record->tpoEnv, code, &v);
    if (result == TPO_OK) {
      // SetIntArrayRegion expects a pointer to jint, which need not be the same type as int on
      // every platform.
      const jint out = v;
      jni->SetIntArrayRegion(value, 0, 1, &out);
    }
    return result;
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKgetCallbackInfoDoubleTpo(JNIEnv *jni, jclass,
                                                                     jobject env, jint code,
                                                                     jdoubleArray value) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr || code < TPO_INFO_INFEASIBILITY || code > TPO_INFO_BEST_OBJECTIVE ||
        !holdsOne(jni, value)) {
      return kJavaBadArgument;
    }
    double v = 0.0;
    const jint result = ZKgetCallbackInfoTpo(record->tpoEnv, code, &v);
    // The array is written only on success, so a refused query leaves the caller's value alone.
    if (result == TPO_OK) jni->SetDoubleArrayRegion(value, 0, 1, &v);
    return result;
  });
}

JNIEXPORT jint JNICALL Java_tarpo_Tarpd12_ZKgetCallbackVarPrimalTpo(JNIEnv *jni, jclass,
                                                                    jobject env, jstring name,
                                                                    jdoubleArray values) {
  return guarded([&] {
    JavaEnvRecord *record = usable(jni, env);
    if (record == nullptr || name == nullptr || values == nullptr) return kJavaBadArgument;
    const Utf text(jni, name);
    if (text.get() == nullptr) return kJavaNoMemory;
    const jsize count = jni->GetArrayLength(values);
    // An empty array still gets one element, so data() points to real storage: length 5 gives 5
    // elements, length 0 gives 1.
    std::vector<double> buffer(static_cast<size_t>(count > 0 ? count : 1));
    const jint result = ZKgetCallbackVarPrimalTpo(record->tpoEnv, text.get(), buffer.data());
    // The vector starts at zero, so elements that the library did not write reach Java as 0.0. For
    // an empty array nothing is copied.
    if (result == TPO_OK) jni->SetDoubleArrayRegion(values, 0, count, buffer.data());
    return result;
  });
}

}  // extern "C"
