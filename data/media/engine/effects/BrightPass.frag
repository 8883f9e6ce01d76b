#version 120
uniform sampler2D src;
void main() {
  vec3 c = texture2D(src, gl_TexCoord[0].xy).rgb;
  gl_FragColor = vec4(max(c - vec3(0.5), vec3(0.0)) * 2.0, 1.0);
}
