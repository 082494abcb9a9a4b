// The page library the web container gives store pages: the bridge's calls (qvk.<namespace>.<name>
// posts {method: "<namespace>_<name>", params} to the app), the member data the app hands in
// (jsbinding_runtime.initUserInfo) and the hook that hides a page's own HTML title bar.
(function (g) {
  if (g.qvk && g.qvk.__library) return;
  function post(method, params) {
    var channel = g.webkit && g.webkit.messageHandlers && g.webkit.messageHandlers.qvk;
    if (!channel) return false;
    var message = {method: method};
    if (params !== undefined && params !== null) message.params = params;
    channel.postMessage(message);
    return true;
  }
  function call(space, name) {
    return function (params, callback) {
      if (typeof params === 'function') { callback = params; params = undefined; }
      var sent = post(space + '_' + name, params);
      if (typeof callback === 'function') callback(sent ? 1 : 0, null);
    };
  }
  var qvk = g.qvk || {};
  qvk.__library = true;
  qvk.widget = {share: call('widget', 'share')};
  qvk.device = {shake: call('device', 'shake'), scanQRCode: call('device', 'scanQRCode'),
                getLocation: call('device', 'getLocation')};
  qvk.pay = {create: call('pay', 'create')};
  qvk.user = {auth: call('user', 'auth'), register: call('user', 'register'),
              resetPassword: call('user', 'resetPassword'), logout: call('user', 'logout')};
  qvk.popToRoot = function () { post('popToRoot'); };
  qvk.closeWindow = function () { post('closeWindow'); };
  qvk.commentStory = function (params) { post('commentStory', params); };
  g.qvk = qvk;
  g.popToRoot = g.popToRoot || qvk.popToRoot;
  var runtime = g.jsbinding_runtime || {};
  runtime.userInfo = runtime.userInfo || null;
  runtime.initUserInfo = function (info) {
    runtime.userInfo = info;
    if (typeof g.onUserInfo === 'function') g.onUserInfo(info);
  };
  g.jsbinding_runtime = runtime;
  if (typeof g.hideHTMLNavigationBar !== 'function') g.hideHTMLNavigationBar = function () {};
})(this);
