#version 120
uniform sampler2D scene;
uniform sampler2D glow;
uniform vec4 offsetGlow;
void main() {
  vec3 c = texture2D(scene, gl_TexCoord[0].xy).rgb;
  vec3 g = texture2D(glow, gl_TexCoord[0].xy).rgb;
  gl_FragColor = vec4(c * offsetGlow.x + g * (offsetGlow.x + offsetGlow.y), 1.0);
}
