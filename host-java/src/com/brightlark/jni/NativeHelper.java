// The host's door back into the app: native callbacks implemented by the app's library, which is
// loaded from the path in the system property "gz.jni.library", or by name "guzheng_jni".
package com.brightlark.jni;

public final class NativeHelper {
    static {
        String path = System.getProperty("gz.jni.library");
        if (path != null) {
            System.load(path);
        } else {
            System.loadLibrary("guzheng_jni");
        }
    }

    private NativeHelper() {}

    public static native void onUserLogin();
    public static native void onUserLogout();
    public static native void onUnreadMsg(int count);
    public static native void onResumeScene();
    public static native void onUploadSuccess(String answer);
    public static native void onUploadFailed();
    public static native void onRecordPause();
    public static native void onRecordFailed();
    public static native void onPlayEnd();
    public static native void onRequestSuccess(int requestId, String body, String url, String handle, int extra);
    public static native void onRequestFailed(int requestId, String url, String handle, int extra);
    public static native void onPhotoPicked(String path);
}
