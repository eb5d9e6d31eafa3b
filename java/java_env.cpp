// The Java interface's environment records, pointers and callback relays (see java_env.h).
#include "java/java_env.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

// Ties each library environment to a record that Java code reaches through a Long handle, and
// moves data and callbacks between the two sides. createRecord enters the record in a
// mutex-guarded table and findRecord looks it up again from the handle. The add functions give the
// library native copies of Java arrays and string buffers, the copy functions refresh the arrays,
// and clearPointers writes contents back before freeing the copies. Callbacks go the other way:
// the library calls a relay with the record as user data, and the relay invokes the Java method by
// name. Pointers must be cleared before destroyRecord, which does not free them.
constexpr char kSolverSignature[] = "(Ljava/lang/Object;ILjava/lang/Object;)I";
// Both signatures describe static methods returning int. A user's method with other parameter
// types is not found under its name and counts as missing.
constexpr char kErrorSignature[] = "(Ljava/lang/Object;ILjava/lang/String;Ljava/lang/Object;)I";

// The records by handle number. Handles are never reused.
std::mutex g_records_mutex;
// The unique_ptr keeps a record at one address while the map changes, which matters because that
// address is given to the library as callback user data.
std::map<jlong, std::unique_ptr<JavaEnvRecord>> g_records;
// Starts at 1, so that 0 can be handleOf's answer for "no handle" and never matches a record.
jlong g_next_handle = 1;

// A Java string of the bytes (one char per byte, as the engine's texts are plain ASCII).
jstring byteString(JNIEnv *jni, const char *text, size_t length) {
  std::vector<jchar> chars(length);
  // Going through unsigned char prevents sign extension: the byte 0xE9 becomes 0x00E9, where a
  // signed char would give 0xFFE9.
  for (size_t i = 0; i < length; ++i) chars[i] = static_cast<unsigned char>(text[i]);
  return jni->NewString(chars.data(), static_cast<jsize>(length));
}

// The method, or null (with the virtual machine's exception cleared) when the object's class
// lacks it.
jmethodID findMethod(JNIEnv *jni, jclass cls, const char *name, const char *signature) {
  jmethodID method = cls != nullptr ? jni->GetMethodID(cls, name, signature) : nullptr;
  // A failed lookup leaves a NoSuchMethodError pending, and most JNI functions must not be called
  // in that state.
  if (method == nullptr) jni->ExceptionClear();
  return method;
}

jobject newLong(JNIEnv *jni, jlong value) {
  jclass cls = jni->FindClass("java/lang/Long");
  if (cls == nullptr) return nullptr;
  jmethodID value_of = jni->GetStaticMethodID(cls, "valueOf", "(J)Ljava/lang/Long;");
  jobject object =
      value_of != nullptr ? jni->CallStaticObjectMethod(cls, value_of, value) : nullptr;
  jni->DeleteLocalRef(cls);
  return object;
}

// The handle number held by a Java environment object; 0 when it is not a Long.
jlong handleOf(JNIEnv *jni, jobject env_object) {
  jclass cls = jni->FindClass("java/lang/Long");
  if (cls == nullptr) return 0;
  jlong handle = 0;
  // Calling longValue on an object of another class would be undefined. Null has to be excluded by
  // the caller, because IsInstanceOf accepts null for any class.
  if (jni->IsInstanceOf(env_object, cls)) {
    jmethodID long_value = jni->GetMethodID(cls, "longValue", "()J");
    if (long_value != nullptr) handle = jni->CallLongMethod(env_object, long_value);
  }
  jni->DeleteLocalRef(cls);
  return handle;
}

// Also works on a half-built pointer: free accepts null, so the add functions can call it when
// only the global reference exists.
void freePointer(JNIEnv *jni, const JavaPointer &p) {
  std::free(p.memory);
  jni->DeleteGlobalRef(p.object);
}

// Registers memory that the record already owns with the library and records it; on failure
// everything obtained is released.
jint recordPointer(JNIEnv *jni, JavaEnvRecord *record, const JavaPointer &p, jint *number) {
  try {
    // Room first, so that a pointer the library accepted is always recorded too.
    record->pointers.reserve(record->pointers.size() + 1);
  } catch (const std::bad_alloc &) {
    freePointer(jni, p);
    return kJavaNoMemory;
  }
  int assigned = 0;
  // The number goes to a local first, so the caller's *number changes only on success.
  const int result = ZKsetPointerSizeTpo(record->tpoEnv, p.memory, p.bytes, &assigned);
  if (result != TPO_OK) {
    freePointer(jni, p);
    return result;
  }
  record->pointers.push_back(p);
  *number = assigned;
  return kJavaOk;
}

// The text a string buffer receives back: the pointer memory up to its first NUL (never beyond
// the memory, which the engine may have filled completely).
bool copyTextBack(JNIEnv *jni, const JavaPointer &p) {
  jclass cls = jni->GetObjectClass(p.object);
  jmethodID set_length = findMethod(jni, cls, "setLength", "(I)V");
  jmethodID append = findMethod(jni, cls, "append", "(Ljava/lang/String;)Ljava/lang/StringBuffer;");
  jni->DeleteLocalRef(cls);
  if (set_length == nullptr || append == nullptr) return false;
  const char *text = static_cast<const char *>(p.memory);
  // With capacity 16 the memory has 17 bytes: "ab" followed by a NUL gives 2 characters, while a
  // block without a NUL gives all 17.
  jstring value = byteString(jni, text, strnlen(text, static_cast<size_t>(p.bytes)));
  if (value == nullptr) return false;
  // Emptying the buffer makes the append replace the old text instead of extending it. The new
  // string is made beforehand, so failing to make it leaves the buffer unchanged.
  jni->CallVoidMethod(p.object, set_length, 0);
  jobject self = jni->CallObjectMethod(p.object, append, value);
  // append returns the buffer as a new local reference. Releasing it keeps clearPointers from
  // piling up references when many buffers are registered.
  jni->DeleteLocalRef(self);
  jni->DeleteLocalRef(value);
  return true;
}

JNIEnv *currentJni(JavaVM *vm) {
  JNIEnv *jni = nullptr;
  // A JNIEnv belongs to one thread, so it is asked for on each relay call rather than stored.
  // GetEnv fails on a thread that is not attached to the virtual machine.
  if (vm == nullptr || vm->GetEnv(reinterpret_cast<void **>(&jni), JNI_VERSION_1_8) != JNI_OK) {
    return nullptr;
  }
  return jni;
}

void forget(JNIEnv *jni, CallbackRegistration &registration) {
  if (registration.callback != nullptr) jni->DeleteGlobalRef(registration.callback);
  // A null callback is the mark of an empty registration that the relays and the register
  // functions test, so a second call does no harm.
  registration.callback = nullptr;
  registration.method.clear();
}

// The registered static method in the callback object's class (a local class reference in
// *cls), or null when there is none; a missing method also forgets the registration.
jmethodID registeredMethod(JNIEnv *jni, CallbackRegistration &registration, const char *signature,
                           jclass *cls) {
  *cls = nullptr;
  if (registration.callback == nullptr) return nullptr;
  *cls = jni->GetObjectClass(registration.callback);
  // The lookup happens at each callback, not at registration, so a wrong method name shows up only
  // when the library first calls the relay.
  jmethodID method = jni->GetStaticMethodID(*cls, registration.method.c_str(), signature);
  if (method == nullptr) {
    jni->ExceptionClear();
    forget(jni, registration);
  }
  return method;
}

int solverRelay(TpoEnv *, int, void *user_data) {
  auto *record = static_cast<JavaEnvRecord *>(user_data);
  JNIEnv *jni = currentJni(record->vm);
  if (jni == nullptr) return kRelayFailed;
  jclass cls = nullptr;
  jmethodID method = registeredMethod(jni, record->solver, kSolverSignature, &cls);
  jint result = kRelayFailed;
  if (method != nullptr) {
    result = jni->CallStaticIntMethod(cls, method, record->envObject, 0, record->solver.callback);
    // A callback that throws asks for an interrupt; the exception goes no further.
    if (jni->ExceptionCheck()) {
      jni->ExceptionClear();
      result = kRelayFailed;
    }
  } else {
    // registeredMethod has already dropped the registration, so the relay is removed too and the
    // library stops calling it. This call still answers kRelayFailed.
    ZKsetCallbackSolverTpo(record->tpoEnv, nullptr, nullptr);
  }
  // Needed on both paths, since registeredMethod leaves the class reference in cls even when the
  // method is missing.
  if (cls != nullptr) jni->DeleteLocalRef(cls);
  return result;
}

int errorRelay(TpoEnv *, void *user_data, int message, const char *text) {
  auto *record = static_cast<JavaEnvRecord *>(user_data);
  JNIEnv *jni = currentJni(record->vm);
  if (jni == nullptr) return kRelayFailed;
  jclass cls = nullptr;
  jmethodID method = registeredMethod(jni, record->error, kErrorSignature, &cls);
  jint result = kRelayFailed;
  if (method != nullptr) {
    jstring value = byteString(jni, text, std::strlen(text));
    result = jni->CallStaticIntMethod(cls, method, record->envObject, message, value,
                                      record->error.callback);
    if (jni->ExceptionCheck()) jni->ExceptionClear();
    if (value != nullptr) jni->DeleteLocalRef(value);
  } else {
    ZKsetCallbackErrorTpo(record->tpoEnv, nullptr, nullptr);
  }
  if (cls != nullptr) jni->DeleteLocalRef(cls);
  return result;
}

// Replaces a registration; returns false when the virtual machine cannot supply the name or the
// reference (the registration is then empty).
bool registerMethod(JNIEnv *jni, CallbackRegistration &registration, jstring method,
                    jobject callback) {
  // The old registration goes first, so a failure below leaves none rather than the previous one.
  forget(jni, registration);
  // Success with an empty registration is how the callers recognise a request to remove the
  // callback.
  if (method == nullptr || callback == nullptr) return true;
  const char *name = jni->GetStringUTFChars(method, nullptr);
  if (name == nullptr) return false;
  registration.method = name;
  jni->ReleaseStringUTFChars(method, name);
  // The callback is used after this native call returns, when a local reference would no longer be
  // valid.
  registration.callback = jni->NewGlobalRef(callback);
  if (registration.callback == nullptr) {
    registration.method.clear();
    return false;
  }
  return true;
}

}  // namespace

jobject createRecord(JNIEnv *jni, JavaEnvRecord **out) {
  *out = nullptr;
  // The unique_ptr owns the record until it moves into the table, so the early returns free it.
  auto record = std::unique_ptr<JavaEnvRecord>(new (std::nothrow) JavaEnvRecord);
  if (record == nullptr) return nullptr;
  record->tpoEnv = ZKcreateEnvTpo();
  if (record->tpoEnv == nullptr) return nullptr;
  jobject object = nullptr;
  if (jni->GetJavaVM(&record->vm) == JNI_OK) {
    // The lock is held from reading the counter to inserting the record, so two threads cannot
    // take the same handle.
    std::lock_guard<std::mutex> lock(g_records_mutex);
    const jlong handle = g_next_handle;
    object = newLong(jni, handle);
    if (object != nullptr) record->envObject = jni->NewGlobalRef(object);
    if (record->envObject != nullptr) {
      // Advanced only on success: if making handle 5 fails, the next attempt uses 5 again.
      ++g_next_handle;
      *out = record.get();
      g_records.emplace(handle, std::move(record));
      return object;
    }
  }
  if (object != nullptr) jni->DeleteLocalRef(object);
  jni->ExceptionClear();
  // The record holds the library environment as a plain pointer, so its destructor would not
  // delete it.
  ZKdeleteEnvTpo(record->tpoEnv);
  return nullptr;
}

JavaEnvRecord *findRecord(JNIEnv *jni, jobject env_object) {
  if (env_object == nullptr) return nullptr;
  const jlong handle = handleOf(jni, env_object);
  std::lock_guard<std::mutex> lock(g_records_mutex);
  const auto found = g_records.find(handle);
  // The lock covers only the lookup. The returned pointer is valid until destroyRecord erases the
  // record.
  return found != g_records.end() ? found->second.get() : nullptr;
}

jint destroyRecord(JNIEnv *jni, JavaEnvRecord *record) {
  // Comes first so that a refusal by the library leaves the callbacks, the references and the
  // table entry as they were.
  const jint result = ZKdeleteEnvTpo(record->tpoEnv);
  if (result != TPO_OK) return result;
  resetCallbacks(jni, record);
  jni->DeleteGlobalRef(record->envObject);
  std::lock_guard<std::mutex> lock(g_records_mutex);
  // Searched by address because the record does not store its handle. Erasing the entry frees the
  // record, so the caller's pointer must not be used afterwards.
  for (auto it = g_records.begin(); it != g_records.end(); ++it) {
    if (it->second.get() == record) {
      g_records.erase(it);
      break;
    }
  }
  return kJavaOk;
}

jint addDoublePointer(JNIEnv *jni, JavaEnvRecord *record, jdoubleArray values, jint *number) {
  const jsize count = jni->GetArrayLength(values);
  // Three doubles give 24 bytes. The product is formed in 64 bits because a large jsize count
  // times 8 does not fit in 32.
  const int64_t bytes = int64_t{count} * static_cast<int64_t>(sizeof(jdouble));
  JavaPointer p{jni->NewGlobalRef(values), nullptr, bytes, PointerKind::kDoubles, count};
  if (p.object == nullptr) return kJavaNoMemory;
  // malloc(0) may return null, which would look like exhausted memory. An empty array therefore
  // gets one byte, while its recorded size stays 0.
  p.memory = std::malloc(static_cast<size_t>(bytes > 0 ? bytes : 1));
  if (p.memory == nullptr) {
    freePointer(jni, p);
    return kJavaNoMemory;
  }
  jni->GetDoubleArrayRegion(values, 0, count, static_cast<jdouble *>(p.memory));
  return recordPointer(jni, record, p, number);
}

jint addTextPointer(JNIEnv *jni, JavaEnvRecord *record, jobject buffer, jint *number) {
  jclass cls = jni->GetObjectClass(buffer);
  jmethodID capacity_method = findMethod(jni, cls, "capacity", "()I");
  jmethodID length_method = findMethod(jni, cls, "length", "()I");
  jmethodID char_at = findMethod(jni, cls, "charAt", "(I)C");
  jni->DeleteLocalRef(cls);
  if (capacity_method == nullptr || length_method == nullptr || char_at == nullptr) {
    return kJavaNoMemory;
  }
  const jint capacity = jni->CallIntMethod(buffer, capacity_method);
  // Limiting the length to the capacity keeps the copy loop inside the memory even if the two
  // answers disagree.
  const jint length = std::min(jni->CallIntMethod(buffer, length_method), capacity);
  // One byte more than the capacity leaves room for the closing NUL: capacity 16 gives 17 bytes.
  JavaPointer p{jni->NewGlobalRef(buffer), nullptr, int64_t{capacity} + 1, PointerKind::kText,
                capacity};
  if (p.object == nullptr) return kJavaNoMemory;
  // Zeroed memory means the copied text is already followed by a NUL.
  p.memory = std::calloc(static_cast<size_t>(capacity) + 1, 1);
  if (p.memory == nullptr) {
    freePointer(jni, p);
    return kJavaNoMemory;
  }
  auto *text = static_cast<char *>(p.memory);
  // The low byte of each character, as the engine's names are plain ASCII.
  for (jint i = 0; i < length; ++i) {
    text[i] = static_cast<char>(jni->CallCharMethod(buffer, char_at, i) & 0xFF);
  }
  return recordPointer(jni, record, p, number);
}

jint clearPointers(JNIEnv *jni, JavaEnvRecord *record) {
  if (record->pointers.empty()) return kJavaOk;
  jint result = kJavaOk;
  for (const JavaPointer &p : record->pointers) {
    if (p.kind == PointerKind::kText) {
      // Every pointer is still freed, so that the library is never left holding freed memory.
      if (!copyTextBack(jni, p)) result = kJavaBadArgument;
    } else {
      // A Java array never changes length, so the count taken at registration still fits.
      jni->SetDoubleArrayRegion(static_cast<jdoubleArray>(p.object), 0, p.count,
                                static_cast<const jdouble *>(p.memory));
    }
    freePointer(jni, p);
  }
  record->pointers.clear();
  const jint cleared = ZKclearPointersTpo(record->tpoEnv);
  // A failed text copy takes precedence over the library's result. The record's list is empty
  // either way, so a repeated call returns 0 at once.
  return result != kJavaOk ? result : cleared;
}

void copyArraysIn(JNIEnv *jni, JavaEnvRecord *record) {
  for (const JavaPointer &p : record->pointers) {
    // String buffers are skipped: their text is read once, in addTextPointer, and handed back only
    // by clearPointers.
    if (p.kind != PointerKind::kDoubles) continue;
    jni->GetDoubleArrayRegion(static_cast<jdoubleArray>(p.object), 0, p.count,
                              static_cast<jdouble *>(p.memory));
  }
}

void copyArraysOut(JNIEnv *jni, JavaEnvRecord *record) {
  for (const JavaPointer &p : record->pointers) {
    if (p.kind != PointerKind::kDoubles) continue;
    jni->SetDoubleArrayRegion(static_cast<jdoubleArray>(p.object), 0, p.count,
                              static_cast<const jdouble *>(p.memory));
  }
}

jint registerSolverCallback(JNIEnv *jni, JavaEnvRecord *record, jstring method, jobject callback) {
  if (!registerMethod(jni, record->solver, method, callback)) {
    // An earlier registration may have left the relay installed, and its callback has just been
    // forgotten.
    ZKsetCallbackSolverTpo(record->tpoEnv, nullptr, nullptr);
    return kJavaNoMemory;
  }
  if (record->solver.callback == nullptr) {
    return ZKsetCallbackSolverTpo(record->tpoEnv, nullptr, nullptr);
  }
  // The library keeps the record's address as user data, so the record must outlive the installed
  // relay.
  return ZKsetCallbackSolverTpo(record->tpoEnv, solverRelay, record);
}

jint registerErrorCallback(JNIEnv *jni, JavaEnvRecord *record, jstring method, jobject callback) {
  if (!registerMethod(jni, record->error, method, callback)) {
    ZKsetCallbackErrorTpo(record->tpoEnv, nullptr, nullptr);
    return kJavaNoMemory;
  }
  if (record->error.callback == nullptr) {
    return ZKsetCallbackErrorTpo(record->tpoEnv, nullptr, nullptr);
  }
  return ZKsetCallbackErrorTpo(record->tpoEnv, errorRelay, record);
}

void resetCallbacks(JNIEnv *jni, JavaEnvRecord *record) {
  // Only the Java side is dropped here; the relays are not removed from the library. destroyRecord
  // calls this after the library environment is gone.
  forget(jni, record->solver);
  forget(jni, record->error);
}
